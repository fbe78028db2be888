// A bot session in location 1, and a restart on the same save folder that continues from it.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "game/app/game_app.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

game::GameAppOptions Options(const std::filesystem::path& saveDir) {
  game::GameAppOptions options;
  options.saveDir = saveDir;
  return options;
}

// Every level part's and line's price, by its key prefix.
std::map<std::string, double> Prices(engine::World& world) {
  std::map<std::string, double> prices;
  std::vector<game::GroupController*> lines;
  world.FindAll(lines, true);
  for (const game::GroupController* line : lines) prices[line->_prefsKey] = line->GetCurrentPrice();
  std::vector<game::LevelPartHandler*> parts;
  world.FindAll(parts, true);
  for (const game::LevelPartHandler* part : parts) prices[part->_prefsKey] = part->GetCurrentPrice();
  return prices;
}

void RunFor(game::GameApp& app, double seconds) {
  const long frames = static_cast<long>(seconds / kFrame + 0.5);
  for (long i = 0; i < frames; ++i) app.Frame(kFrame);
}

TEST(BotSession, ARestartContinuesWithTheSameCoinsLevelsAndIncome) {
  test::TempFolder folder("island-core-logic");
  engine::Log::SetStandardErrorEnabled(false);
  nlohmann::json before;
  std::map<std::string, double> pricesBefore;
  {
    game::GameApp app(Options(folder.Path()));
    ASSERT_TRUE(app.Start());
    sim::Bot* bot = sim::AddBot(app.World());
    RunFor(app, 12.0 * 60.0);  // long enough for every feature's timers to have saved something
    sim::AddEconomyReport(before, app.World(), bot);
    pricesBefore = Prices(app.World());
    app.Quit();
  }
  EXPECT_EQ(before["location"], 1);
  EXPECT_GT(before["purchases"].get<int>(), 20) << "the bot bought its way forward";
  EXPECT_GT(before["progress"].get<double>(), 0.05);
  EXPECT_GT(before["coinsPerSecond"].get<double>(), 10.0);

  game::GameApp app(Options(folder.Path()));
  ASSERT_TRUE(app.Start());
  app.Frame(kFrame);  // the start-up scene: the wallet has loaded
  EXPECT_DOUBLE_EQ(game::PlayerData::Instance()->GetCurrentCoins(), before["coins"].get<double>());
  RunFor(app, 5.0);   // the start-up screen's 4.2 s, then location 1 loads and starts
  nlohmann::json after;
  sim::AddEconomyReport(after, app.World(), nullptr);
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_EQ(after["location"], 1) << "\"CurrentLevel\" brought the player back";
  EXPECT_EQ(after["levels"], before["levels"]);
  EXPECT_NEAR(after["coinsPerSecond"].get<double>(), before["coinsPerSecond"].get<double>(),
              1e-6 * before["coinsPerSecond"].get<double>());
  EXPECT_FLOAT_EQ(after["progress"].get<float>(), before["progress"].get<float>());
  // What was bought keeps its saved price term: a restart is no discount. (Lines never bought
  // have no saved term; theirs is worked out afresh from the best income rate at each start.)
  const std::map<std::string, double> pricesAfter = Prices(app.World());
  ASSERT_EQ(pricesAfter.size(), pricesBefore.size());
  int compared = 0;
  for (const auto& [key, price] : pricesBefore) {
    if (before["levels"].value(key, 0) == 0) continue;
    EXPECT_DOUBLE_EQ(pricesAfter.at(key), price) << key;
    ++compared;
  }
  EXPECT_GT(compared, 3);
}

}  // namespace
