// hud_bench - the HUD of location 1 with every row made (every tab opened once).
//
//   HudFrame            one headless frame (logic and the interface's layout and draw list)
//                       of location 1 at its maximum with the HUD; goal: at most 0.5 ms
//   HudFrameAllocations heap allocations in frames of that location: the counter "idle" is
//                       the most any frame allocated in which no label text changed (goal 0),
//                       "perFrame" the mean over all frames (income ticks included)
//   CounterChange       a coin change and the count-up frames after it; goal: 0 allocations
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/full_location.h"
#include "engine/log/log.h"
#include "engine/ui/label.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/ui/hud/game_ui.h"
#include "tests/support/allocation_counter.h"

namespace {

using bench::kFrame;

// Location 1 at its maximum with every tab's rows made, back on the first tab.
bool LoadWithRows(game::GameApp& app) {
  if (!bench::LoadFullLocation(app)) return false;
  game::GameUI* hud = game::GameUI::Instance();
  if (!hud) return false;
  for (int tab = 0; tab < game::GameUI::kTabCount; ++tab) {
    hud->ChangeCurrentNavigationButton(tab);
    app.Frame(kFrame);
  }
  hud->ChangeCurrentNavigationButton(0);
  for (int i = 0; i < 120; ++i) app.Frame(kFrame);
  return true;
}

void HudFrame(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  if (!LoadWithRows(app)) {
    state.SkipWithError("location 1 with its HUD did not load");
    return;
  }
  for (auto _ : state) app.Frame(kFrame);
  size_t rows = 0;
  for (int tab = 0; tab < game::GameUI::kTabCount; ++tab) rows += game::GameUI::Instance()->RowsOf(tab).size();
  state.counters["rows"] = static_cast<double>(rows);
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void HudFrameAllocations(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  if (!LoadWithRows(app)) {
    state.SkipWithError("location 1 with its HUD did not load");
    return;
  }
  std::vector<engine::Label*> labels;
  labels.reserve(4096);
  long long idleMax = 0, total = 0, frames = 0, idleFrames = 0;
  for (auto _ : state) {
    for (int i = 0; i < 600; ++i) {
      const uint64_t before = bench::TextSignature(app.World(), labels);
      const long long start = support::AllocationCount();
      app.Frame(kFrame);
      const long long used = support::AllocationCount() - start;
      total += used;
      ++frames;
      if (bench::TextSignature(app.World(), labels) == before) {
        idleMax = std::max(idleMax, used);
        ++idleFrames;
      }
    }
  }
  state.counters["idle"] = static_cast<double>(idleMax);
  state.counters["idleFrames"] = static_cast<double>(idleFrames);
  state.counters["perFrame"] = frames ? static_cast<double>(total) / static_cast<double>(frames) : 0.0;
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(HudFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

void CounterChange(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  if (!LoadWithRows(app)) {
    state.SkipWithError("location 1 with its HUD did not load");
    return;
  }
  game::GameUI* hud = game::GameUI::Instance();
  double coins = 1e12;
  long long most = 0;
  for (auto _ : state) {
    const long long start = support::AllocationCount();
    hud->UpdateCoins(coins, 12345.678);
    const long long used = support::AllocationCount() - start;
    most = std::max(most, used);
    coins += 12345.678;
    state.PauseTiming();
    app.Frame(kFrame);
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(most);
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(CounterChange)->Unit(benchmark::kMicrosecond);

}  // namespace
