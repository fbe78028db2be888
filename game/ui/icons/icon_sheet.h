// icon_sheet.h - every icon of the game in one picture, to look at them.
//
//   game::WriteIconSheet(world, "icons.png");     // island-sim --icon-sheet icons.png
//
// Each icon sits in a cell twice at full size, once on a navy card and once on the sky, and
// beside them at 48 px on both, the size a player sees most; vector icons come first, then the
// model icons in name order. Anything still queued is baked first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

// The sheet as RGBA8 rows top down (opaque). `width` and `height` are set.
void MakeIconSheet(engine::World& world, std::vector<uint8_t>& rgba, int& width, int& height);
// MakeIconSheet written as PNG; false (logged) when it can't be written.
bool WriteIconSheet(engine::World& world, const std::string& path);

}  // namespace game
