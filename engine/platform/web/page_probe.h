// page_probe.h - questions the page's script may ask the running game, by name.
//
//   engine::SetPageProbe("state", [&] { return WalletAsJson(); });
//   // in the page:  Module.ccall('island_probe', 'string', ['string', 'string'], ['state', ''])
//
// A browser test reads the game this way (where a control is drawn, what the wallet holds)
// and then acts on the page as a player would. The game registers its probes at start; an
// unknown name answers {"found":false}. Answers are one line of JSON text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using PageProbe = std::function<std::string(std::string_view argument)>;

// Replaces any probe of that name; an empty probe removes it.
void SetPageProbe(std::string_view name, PageProbe probe);

}  // namespace engine
