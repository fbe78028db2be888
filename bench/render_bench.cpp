// A frame of the render test scene at 720 x 1280: the GL renderer on the window's context
// (SDL's offscreen driver, so on a machine without a GPU this is Mesa's software renderer),
// with LP_NUM_THREADS=2 unless the environment says otherwise. glFinish makes the software
// rasteriser's work count in the frame it belongs to. allocationsPerFrame counts C++ heap
// allocations of a whole steady frame (the driver's C allocations are not seen).
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>

#include "bench/windowed_renderer.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/draw_list_quads.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/draw_list.h"
#include "tests/engine/render/render_test_scene.h"

namespace {

struct RenderRig : bench::WindowedRenderer {
  std::unique_ptr<engine::World> world;

  bool Open(glm::ivec2 size) {
    if (!WindowedRenderer::Open(size)) return false;
    world = std::make_unique<engine::World>();
    return engine::testing::LoadRenderTestScene(*world).ok;
  }
  ~RenderRig() {
    world.reset();
    renderer.reset();
  }
};

// state.range(0): 1 draws the interface panel too, 0 only the 3D scene.
void BM_TestSceneFrame(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  const glm::ivec2 size{720, 1280};
  RenderRig rig;
  if (!rig.Open(size)) {
    state.SkipWithError("no GL context or the test scene failed to load");
    return;
  }
  const engine::UiDrawList noInterface;
  if (state.range(0) == 0) rig.renderer->SetUiDrawList(&noInterface);
  for (int warmUp = 0; warmUp < 3; ++warmUp) {
    rig.world->Step(1.0 / 60.0);
    rig.renderer->RenderFrame(*rig.world, size);
  }
  const long long allocationsBefore = support::AllocationCount();
  for (auto _ : state) {
    rig.world->Step(1.0 / 60.0);
    rig.renderer->RenderFrame(*rig.world, size);
    rig.window->SwapBuffers();
    glFinish();
  }
  // The whole frame (World::Step with the interface's layout, and drawing), C++ heap only.
  state.counters["allocationsPerFrame"] =
      static_cast<double>(support::AllocationCount() - allocationsBefore) /
      static_cast<double>(state.iterations());
  const engine::RenderStats& stats = rig.renderer->Stats();
  state.counters["meshDraws"] = stats.meshDraws;
  state.counters["triangles"] = stats.triangles;
  state.counters["uiDrawCalls"] = stats.uiDrawCalls;
}
BENCHMARK(BM_TestSceneFrame)->ArgName("ui")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the rasteriser can do at all, which bounds every frame at this size: `layers` quads over
// the whole 720 x 1280 screen drawn by the interface's own programs, each quad cut into
// `cells` x `cells` pieces (1: two big triangles; 40: 3,200 small ones, as text and figures
// are). kind 0 flat and opaque (no blending), 1 flat at 92 % (blended, as the cards are),
// 2 a picture at 92 % (a filtered texel read, as icons are). layers 0 is a clear and a swap.
//
// Last measured (llvmpipe, LP_NUM_THREADS=2, pinned to three cores of a shared machine, quiet
// to busy): a clear and swap 0.3 to 0.4 ms; each opaque flat layer 1.2 to 2.4 ms; each
// blended flat layer 1.5 to 2.5; each picture layer 3.3 to 5; cut into 3,200 pieces a blended
// layer costs 2.4 to 5 ms.
void BM_FullScreenLayers(benchmark::State& state) {
  const glm::ivec2 size{720, 1280};
  bench::WindowedRenderer gl;
  if (!gl.Open(size)) {
    state.SkipWithError("no GL context");
    return;
  }
  const int kind = static_cast<int>(state.range(0));
  const int layers = static_cast<int>(state.range(1));
  const int cells = static_cast<int>(state.range(2));
  engine::UiTexture picture;
  picture.id = 7;
  picture.width = picture.height = 64;
  picture.pixels.assign(64 * 64 * 4, 200);
  picture.version = 1;
  engine::UiDrawList list;
  list.canvasSize = glm::vec2(size);
  const uint32_t color = kind == 0 ? 0xff804020u : 0xeb804020u;
  for (int layer = 0; layer < layers; ++layer) {
    engine::UiDrawCommand command;
    command.texture = kind == 2 ? picture.id : 0;
    command.firstIndex = static_cast<uint32_t>(list.indices.size());
    for (int row = 0; row < cells; ++row) {
      for (int column = 0; column < cells; ++column) {
        const glm::vec2 from = glm::vec2(size) * glm::vec2(column, row) / static_cast<float>(cells);
        const glm::vec2 to = glm::vec2(size) * glm::vec2(column + 1, row + 1) / static_cast<float>(cells);
        support::AppendRect(list, from, to, color);
      }
    }
    command.indexCount = static_cast<uint32_t>(list.indices.size()) - command.firstIndex;
    list.commands.push_back(command);
  }
  if (kind == 2) list.textures.push_back(&picture);
  engine::World world;  // no camera: only the interface's list is drawn
  engine::Log::SetStandardErrorEnabled(false);
  gl.renderer->SetUiDrawList(&list);
  for (int warmUp = 0; warmUp < 10; ++warmUp) gl.renderer->RenderFrame(world, size);
  for (auto _ : state) {
    gl.renderer->RenderFrame(world, size);
    gl.window->SwapBuffers();
    glFinish();
  }
  gl.renderer.reset();
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(BM_FullScreenLayers)
    ->ArgNames({"kind", "layers", "cells"})
    ->Args({0, 0, 1})->Args({0, 1, 1})->Args({0, 4, 1})->Args({1, 4, 1})->Args({2, 4, 1})->Args({1, 4, 40})
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
