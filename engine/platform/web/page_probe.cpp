/*
 * Keeps a table of named callbacks that the game fills through SetPageProbe and the page's script
 * queries through the exported C function island_probe, which returns the callback's text.
 */
#include "engine/platform/web/page_probe.h"

#include <emscripten/emscripten.h>

#include <map>

namespace engine {
namespace {

// Built on first use, so a probe may be set during static initialisation; std::less<> lets find
// take a string_view directly.
std::map<std::string, PageProbe, std::less<>>& Probes() {
  static std::map<std::string, PageProbe, std::less<>> probes;
  return probes;
}

std::string answer;  // lives until the next question (the page copies it at once)

}  // namespace

void SetPageProbe(std::string_view name, PageProbe probe) {
  if (probe) {
    Probes()[std::string(name)] = std::move(probe);
  } else if (auto found = Probes().find(name); found != Probes().end()) {
    Probes().erase(found);
  }
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE const char* island_probe(const char* name, const char* argument) {
  const auto found = engine::Probes().find(std::string_view(name ? name : ""));
  engine::answer = found == engine::Probes().end() ? std::string("{\"found\":false}") : found->second(argument ? argument : "");
  return engine::answer.c_str();
}
