// location_bench - the cost of location 1 without a window.
//
//   LocationFrame   one headless frame of location 1 with every line, group and level part at
//                   its maximum (all stages shown); goal: at most 50 microseconds median
//   BotHour         one hour of play by the bot from a fresh save (216,000 frames at 60 per
//                   second); goal: under 15 seconds of wall time. Counters: the progress and
//                   the purchases it reached.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "bench/full_location.h"
#include "game/app/game_app.h"

namespace {

using bench::kFrame;
using bench::LoadFullLocation;

void LocationFrame(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});  // no save folder: the store lives in memory
  if (!LoadFullLocation(app)) {
    state.SkipWithError("location 1 did not load");
    return;
  }
  for (auto _ : state) app.Frame(kFrame);
  const game::GameController* game = game::GameController::Instance();
  state.counters["progress"] = game ? game->progressInfo : 0.0;
  state.counters["objects"] = static_cast<double>(app.World().ObjectCount());
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(LocationFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BotHour(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  double progress = 0.0;
  double purchases = 0.0;
  for (auto _ : state) {
    game::GameApp app(game::GameAppOptions{});
    if (!app.Start()) {
      state.SkipWithError("the game did not start");
      break;
    }
    sim::Bot* bot = sim::AddBot(app.World());
    for (int frame = 0; frame < 216000; ++frame) app.Frame(kFrame);
    nlohmann::json report;
    sim::AddEconomyReport(report, app.World(), bot);
    progress = report["progress"].get<double>();
    purchases = static_cast<double>(report["purchases"].get<int64_t>());
  }
  state.counters["progress"] = progress;
  state.counters["purchases"] = purchases;
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(BotHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
