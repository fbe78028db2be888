// vector_icons.h - the interface's own icons (coins, diamonds, tickets, clock, lock ...), drawn
// as anti-aliased shapes into RGBA pictures.
//
//   std::vector<uint8_t> rgba;
//   game::DrawVectorIcon("coin", 128, rgba);            // 128 x 128, straight alpha
//   ui.Sprites().Add("coin", 128, 128, rgba.data());
//
// Every icon is a stack of signed-distance shapes in a unit square (y down). Each shape gets
// a darker outline, a light rim on its upper left and a shaded rim on its lower right, so the
// icons read at 48 px both on the navy cards and against the sky. Coverage comes from the
// distance itself (half a pixel either side of the edge), so no supersampling is needed and a
// whole set bakes in a few milliseconds at start.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace game {

// The icon shown for a name nobody drew: a grey tile with a question mark.
inline constexpr std::string_view kUnknownIconName = "unknown";

// Every vector icon, in the order the icon sheet shows them (kUnknownIconName last).
std::span<const std::string_view> VectorIconNames();
bool IsVectorIcon(std::string_view name);

// Draws the named icon as size x size RGBA8, straight alpha, rows top to bottom, into `rgba`
// (resized). False, and `rgba` untouched, for a name that is not a vector icon or a size
// below 8.
bool DrawVectorIcon(std::string_view name, int size, std::vector<uint8_t>& rgba);

}  // namespace game
