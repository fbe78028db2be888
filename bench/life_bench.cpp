// life_bench - location 1 at night, every stage shown, with the night lights and the scattered
// stones, tufts and shells, drawn at 720 x 1280 by the GL renderer on an offscreen window
// (Mesa's software renderer without a GPU, LP_NUM_THREADS=2 unless set). No interface list:
// this measures what the island's own meshes cost. Counters: meshes drawn, triangles, and
// C++ heap allocations of a steady frame (logic and drawing).
//
//   NightFrame/0   by day (lights hidden)
//   NightFrame/1   at 22 h (lights shown)
#include <GLES3/gl3.h>

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/full_location.h"
#include "bench/windowed_renderer.h"
#include "engine/log/log.h"
#include "engine/ui/draw_list.h"
#include "game/world/day_night_cycle.h"
#include "tests/support/allocation_counter.h"

namespace {

void NightFrame(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  const glm::ivec2 size{720, 1280};
  bench::WindowedRenderer gl;
  if (!gl.Open(size)) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    game::GameApp app(game::GameAppOptions{});
    if (!bench::LoadFullLocation(app)) {
      state.SkipWithError("location 1 did not load");
      return;
    }
    auto* cycle = app.World().FindFirst<game::DayNightCycle>();
    if (cycle) {
      cycle->JumpToHour(state.range(0) == 1 ? 22.0f : 13.5f);
      cycle->needChangingDay = false;
    }
    const engine::UiDrawList noInterface;
    gl.renderer->SetUiDrawList(&noInterface);
    // Long enough for whatever stands still to settle into the renderer's static batches.
    for (int warmUp = 0; warmUp < 120; ++warmUp) {
      app.Frame(bench::kFrame);
      gl.renderer->RenderFrame(app.World(), size);
    }
    const long long allocationsBefore = support::AllocationCount();
    for (auto _ : state) {
      app.Frame(bench::kFrame);
      gl.renderer->RenderFrame(app.World(), size);
      gl.window->SwapBuffers();
      glFinish();
    }
    state.counters["allocationsPerFrame"] = static_cast<double>(support::AllocationCount() - allocationsBefore) /
                                            static_cast<double>(state.iterations());
    const engine::RenderStats& stats = gl.renderer->Stats();
    state.counters["meshDraws"] = stats.meshDraws;
    state.counters["meshDrawCalls"] = stats.meshDrawCalls;
    state.counters["triangles"] = stats.triangles;
  }
  gl.renderer.reset();
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(NightFrame)->ArgName("night")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
