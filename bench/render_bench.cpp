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
#include "engine/log/log.h"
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

}  // namespace
