/*
 * Draws one frame of a world without showing a window and hands back its pixels, top row first, or
 * passes them on to be written as an image. Each call opens its own headless window and renderer
 * and drops both on return.
 */
#include "engine/render/offscreen_render.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/png_writer.h"

namespace engine {

bool RenderOffscreen(World& world, glm::ivec2 size, std::vector<uint8_t>& rgba) {
  WindowOptions options;
  options.headless = true;
  options.resizable = false;
  options.size = glm::max(size, glm::ivec2(1));
  std::unique_ptr<Window> window = OpenWindow(options);
  if (!window) {
    Log::Error("Offscreen render: no GL context (SDL offscreen driver)");
    return false;
  }
  // Declared after the window, so it is destroyed before the window takes the GL context away.
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(window->Api());
  if (!renderer) return false;
  std::vector<uint8_t> bottomUp;
  if (!renderer->RenderToPixels(world, size, bottomUp)) return false;
  // GL gives the bottom row first.
  const size_t row = static_cast<size_t>(size.x) * 4;
  rgba.resize(bottomUp.size());
  // With a height of 3, output row 0 comes from source row 2, row 1 from row 1 and row 2 from row
  // 0.
  for (int y = 0; y < size.y; ++y)
    std::copy_n(bottomUp.data() + static_cast<size_t>(size.y - 1 - y) * row, row,
                rgba.data() + static_cast<size_t>(y) * row);
  return true;
}

bool SaveOffscreenScreenshot(World& world, glm::ivec2 size, const std::string& path) {
  std::vector<uint8_t> rgba;
  if (!RenderOffscreen(world, size, rgba)) {
    Log::Error(fmt::format("Screenshot \"{}\" not written: the frame can't be drawn", path));
    return false;
  }
  return WriteScreenshot(path, size.x, size.y, rgba.data(), /*bottomRowFirst=*/false);
}

}  // namespace engine
