// A bot session in location 1, and a restart on the same save folder that continues from it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "game/app/game_app.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class SaveFolder {
 public:
  SaveFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("island-core-logic-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~SaveFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

game::GameAppOptions Options(const std::filesystem::path& saveDir) {
  game::GameAppOptions options;
  options.saveDir = saveDir;
  return options;
}

void RunFor(game::GameApp& app, double seconds) {
  const long frames = static_cast<long>(seconds / kFrame + 0.5);
  for (long i = 0; i < frames; ++i) app.Frame(kFrame);
}

TEST(BotSession, ARestartContinuesWithTheSameCoinsLevelsAndIncome) {
  SaveFolder folder;
  engine::Log::SetStandardErrorEnabled(false);
  nlohmann::json before;
  {
    game::GameApp app(Options(folder.Path()));
    ASSERT_TRUE(app.Start());
    sim::Bot* bot = sim::AddBot(app.World());
    RunFor(app, 30.0 * 60.0);
    sim::AddEconomyReport(before, app.World(), bot);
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
}

}  // namespace
