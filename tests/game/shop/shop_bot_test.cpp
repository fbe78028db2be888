// The bot's shop habit on the real location: free diamonds through a house video and the
// reward panel, and a daily reward claimed once the calendar's day is due, all by presses.
#include <chrono>

#include <gtest/gtest.h>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/features/daily_rewards/daily_rewards_controller.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
constexpr double kFrame = 1.0 / 30.0;

TEST(ShopBotHabit, TakesFreeDiamondsThroughTheShopAndClaimsTheDueDay) {
  test::TempFolder folder("island-shop-bot");
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.saveDir = folder.Path();
  game::GameApp app(options);
  std::chrono::system_clock::time_point device{std::chrono::seconds(1798200000)};
  app.World().GetClock().SetWallClock([&device] { return device; });
  ASSERT_TRUE(app.Start());
  sim::AddBot(app.World());
  for (int i = 0; i < 600 && !game::DailyRewardsController::Instance(); ++i) app.Frame(kFrame);
  ASSERT_NE(game::DailyRewardsController::Instance(), nullptr) << "location 1 never loaded";
  const game::EventCounters& events = game::EventCounters::Of(app.World());

  for (int i = 0; i < static_cast<int>(240.0 / kFrame) && events.Get("shopBundles") == 0; ++i) app.Frame(kFrame);
  for (int i = 0; i < static_cast<int>(5.0 / kFrame); ++i) app.Frame(kFrame);  // the panel is taken
  EXPECT_EQ(events.Get("freeDiamonds"), 1);
  EXPECT_GE(game::PlayerData::Instance()->playerDiamonds(), 10) << "the reward panel was not taken";

  // A day later, back at the game: the calendar's popup shows and the bot claims the day.
  EXPECT_EQ(events.Get("dailyClaims"), 0);
  device += 25h;
  app.World().NotifyFocus(true);
  for (int i = 0; i < static_cast<int>(120.0 / kFrame) && events.Get("dailyClaims") == 0; ++i) app.Frame(kFrame);
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_EQ(events.Get("dailyClaims"), 1);
  EXPECT_FALSE(game::DailyRewardsController::Instance()->RewardDue());
}

}  // namespace
