// windowed_renderer.h - a GL renderer on an offscreen window, for the benchmarks that draw.
//
//   bench::WindowedRenderer gl;
//   if (!gl.Open({720, 1280})) state.SkipWithError("no GL context");
//   gl.renderer->RenderFrame(world, size); gl.window->SwapBuffers();
//
// On a machine without a GPU this is Mesa's software renderer through SDL's offscreen driver,
// with two rasteriser threads unless LP_NUM_THREADS says otherwise (the figure we compare to).
#pragma once

#include <cstdlib>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"

namespace bench {

struct WindowedRenderer {
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::GlRenderer> renderer;

  bool Open(glm::ivec2 size) {
    setenv("LP_NUM_THREADS", "2", /*overwrite=*/0);
    engine::WindowOptions options;
    options.headless = true;
    options.resizable = false;
    options.size = size;
    window = engine::OpenWindow(options);
    if (window) renderer = engine::GlRenderer::Create(window->Api());
    return renderer != nullptr;
  }
};

}  // namespace bench
