// production_bench - the production bars of location 1.
//
//   ProductionFrame        one headless frame (logic, layout and draw list) of location 1 at its
//                          maximum with the HUD live and every bar filling (automatic
//                          collection on, so each bar pays and fills again); goal: at most
//                          0.5 ms median. Counter "bars": the bars made.
//   CollectionAllocations  heap allocations of one collection after warm-up: "tap" (the
//                          take-reward button's collection, with its haptic and flying coin)
//                          and "automatic" (a full bar paying by itself); goal: 0 each. Both
//                          include the wallet's coin write and the HUD's count-up, and "tap"
//                          the flying coin's tweens.
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/full_location.h"
#include "engine/log/log.h"
#include "game/core/group_handler.h"
#include "game/features/production/production_bars_controller.h"
#include "game/features/production/production_ui_handler.h"
#include "tests/support/allocation_counter.h"

namespace {

using bench::kFrame;

// Location 1 at its maximum with automatic collection bought for every hand-collected group;
// the bars of those groups are returned.
bool LoadFilling(game::GameApp& app, std::vector<game::ProductionUIHandler*>& bars) {
  if (!bench::LoadFullLocation(app)) return false;
  std::vector<game::GroupHandler*> groups;
  app.World().FindAll(groups, true);
  auto* controller = app.World().FindFirst<game::ProductionBarsController>(true);
  if (!controller) return false;
  for (game::GroupHandler* group : groups) {
    if (group->autoCollect) continue;
    group->autoAutoCollect = true;
    if (game::ProductionUIHandler* bar = controller->BarOf(*group)) {
      bar->TakeReward(false);
      bars.push_back(bar);
    }
  }
  for (int i = 0; i < 600; ++i) app.Frame(kFrame);  // every bar through a few cycles
  return !bars.empty();
}

void ProductionFrame(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  std::vector<game::ProductionUIHandler*> bars;
  if (!LoadFilling(app, bars)) {
    state.SkipWithError("location 1 with its bars did not load");
    return;
  }
  for (auto _ : state) app.Frame(kFrame);
  state.counters["bars"] = static_cast<double>(bars.size());
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(ProductionFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void CollectionAllocations(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  std::vector<game::ProductionUIHandler*> bars;
  if (!LoadFilling(app, bars)) {
    state.SkipWithError("location 1 with its bars did not load");
    return;
  }
  long long tap = 0, automatic = 0;
  int round = 0;
  for (auto _ : state) {
    for (game::ProductionUIHandler* bar : bars) {
      long long start = support::AllocationCount();
      bar->TakeReward(true);
      const long long tapped = support::AllocationCount() - start;
      start = support::AllocationCount();
      bar->TakeReward(false);
      const long long paid = support::AllocationCount() - start;
      if (round > 0) {  // the first round warms the pools, the counters and the texts
        tap = std::max(tap, tapped);
        automatic = std::max(automatic, paid);
      }
    }
    ++round;
    state.PauseTiming();
    for (int i = 0; i < 60; ++i) app.Frame(kFrame);  // the flying coins land
    state.ResumeTiming();
  }
  state.counters["tap"] = static_cast<double>(tap);
  state.counters["automatic"] = static_cast<double>(automatic);
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(CollectionAllocations)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
