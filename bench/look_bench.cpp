// look_bench - a windowed frame of location 1 as the player sees it, at 720 x 1280: the sea,
// the sky, the clouds, the contact shadows, every stage shown and the interface on top, drawn
// by the GL renderer on SDL's offscreen driver (on a machine without a GPU that is Mesa's
// software renderer, LP_NUM_THREADS=2 unless the environment says otherwise). glFinish makes
// the rasteriser's work count in its own frame.
//
//   LocationWindowedFrame/quality:N/batches:B/mask:M/parts:P
//                                     N = 0 low, 1 default, 2 high; B = 0 draws every mesh on
//                                     its own (to see what the static batches save); M = 0
//                                     draws the 3D scene under the interface's opaque shapes
//                                     too (to see what the mask saves); P = 1 draws the 3D
//                                     scene alone, 2 the interface alone (0: both, the frame
//                                     the player sees); goal at default with batches and
//                                     mask: at most
//                                     8 ms median. Counters: allocationsPerFrame (C++ heap,
//                                     the drawing alone; goal 0), meshDraws, meshDrawCalls,
//                                     batched (meshes drawn in static batches),
//                                     batchBuildsPerFrame, triangles, uiDrawCalls,
//                                     maskTriangles (opaque interface triangles in the mask),
//                                     cpuMsPerFrame (every thread's CPU time, the rasteriser's
//                                     included: steadier than the clock on a busy machine).
//
// Last measured (taskset on three cores, LP_NUM_THREADS=2, a shared machine whose runs of one
// configuration differ by up to 4 ms, medians of three): default 17 to 23 ms, cpuMsPerFrame 28
// to 39; the 3D scene alone (parts:1) 10 to 11.5 ms, the interface alone (parts:2) 9.5 to 13;
// high 27 to 38. The interface covers 1.55 screens of pixels (its cards are 92 % opaque and
// stacked, so the scene under them still shows), and render-bench's BM_FullScreenLayers puts
// one flat layer over this screen at 1.2 to 2.5 ms on this rasteriser: the 8 ms goal is below
// what the picture costs here. The main thread shades every mesh's corners (about 4.5 ms)
// before the rasteriser threads start.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "bench/full_location.h"
#include "bench/windowed_renderer.h"
#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui_system.h"
#include "tests/support/allocation_counter.h"

namespace {

// CPU seconds of every thread of the process (the rasteriser's included): on a shared machine
// this moves less than the wall clock when other work competes for the cores.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void LocationWindowedFrame(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  const glm::ivec2 size{720, 1280};
  bench::WindowedRenderer gl;
  if (!gl.Open(size)) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    game::GameApp app(game::GameAppOptions{});  // no save folder: the store lives in memory
    if (!bench::LoadFullLocation(app)) {
      state.SkipWithError("location 1 did not load");
      return;
    }
    engine::UiSystem::Get(app.World()).SetScreenSize(glm::vec2(size));
    engine::RenderSettings::Of(app.World()).quality = static_cast<engine::RenderQuality>(state.range(0));
    engine::RenderSettings::Of(app.World()).staticBatches = state.range(1) != 0;
    engine::RenderSettings::Of(app.World()).maskUnderInterface = state.range(2) != 0;
    const engine::UiDrawList noInterface;
    if (state.range(3) == 1) gl.renderer->SetUiDrawList(&noInterface);
    std::vector<engine::Camera*> cameras;
    if (state.range(3) == 2) app.World().FindAll(cameras);
    for (engine::Camera* camera : cameras) camera->SetEnabled(false);  // no 3D scene
    // Long enough for whatever stands still to settle into the static batches.
    for (int warmUp = 0; warmUp < 120; ++warmUp) {
      app.Frame(bench::kFrame);
      gl.renderer->RenderFrame(app.World(), size);
    }
    long long drawingAllocations = 0, batchBuilds = 0;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
      app.Frame(bench::kFrame);
      const long long before = support::AllocationCount();
      gl.renderer->RenderFrame(app.World(), size);
      drawingAllocations += support::AllocationCount() - before;
      batchBuilds += gl.renderer->Stats().batchBuilds;
      gl.window->SwapBuffers();
      glFinish();
    }
    state.counters["cpuMsPerFrame"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e3 / static_cast<double>(state.iterations());
    state.counters["batchBuildsPerFrame"] =
        static_cast<double>(batchBuilds) / static_cast<double>(state.iterations());
    state.counters["allocationsPerFrame"] =
        static_cast<double>(drawingAllocations) / static_cast<double>(state.iterations());
    const engine::RenderStats& stats = gl.renderer->Stats();
    state.counters["meshDraws"] = stats.meshDraws;
    state.counters["meshDrawCalls"] = stats.meshDrawCalls;
    state.counters["batched"] = stats.batched;
    state.counters["triangles"] = stats.triangles;
    state.counters["uiDrawCalls"] = stats.uiDrawCalls;
    state.counters["maskTriangles"] = stats.maskTriangles;
  }
  gl.renderer.reset();
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(LocationWindowedFrame)
    ->ArgNames({"quality", "batches", "mask", "parts"})
    ->Args({0, 1, 1, 0})->Args({1, 1, 1, 0})->Args({2, 1, 1, 0})->Args({1, 0, 1, 0})->Args({1, 1, 0, 0})
    ->Args({1, 1, 1, 1})->Args({1, 1, 1, 2})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
