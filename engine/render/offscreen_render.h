// offscreen_render.h - one picture of a world, with no window on screen.
//
//   engine::SaveOffscreenScreenshot(world, {720, 1280}, "shot.png");
//
// Opens a hidden window on SDL's offscreen video driver (an EGL context; on a machine with
// no GPU that is Mesa's software renderer, and no display server is needed), draws the world
// once into an offscreen buffer with the GL renderer, writes the PNG and closes everything
// again. It is what headless runs (island-sim --screenshot) and the screenshot tests use.
// Each call opens its own context, so it costs tens of milliseconds: for many frames keep a
// window and a GlRenderer instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class World;

// False with an error line naming the cause (no GL context, shaders, the file).
bool SaveOffscreenScreenshot(World& world, glm::ivec2 size, const std::string& path);

// The same picture as RGBA8, top row first. False with an error line when it can't be made.
bool RenderOffscreen(World& world, glm::ivec2 size, std::vector<uint8_t>& rgba);

}  // namespace engine
