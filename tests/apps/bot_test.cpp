// The bot plays location 1 through its HUD: everything it does is a press or a hold on a
// control ("clikerIcon", "_fastUpgradeButton", "_upgradesNavigationButtons/<t>",
// "Row<t>_<id>/_buyButton"), so what the game counts must match what it pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

TEST(BotThroughTheInterface, TapsHoldsSwitchesTabsAndBuysRowsOnlyByPressing) {
  test::TempFolder folder("island-bot");
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.saveDir = folder.Path();
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  sim::Bot* bot = sim::AddBot(app.World());
  for (int i = 0; i < 200 && !game::GameController::Instance(); ++i) app.Frame(kFrame);
  game::GameController* game = game::GameController::Instance();
  ASSERT_NE(game, nullptr) << "location 1 never loaded";
  // The Buildings tab shown: the Island rows the bot wants need a tab switch first. (The
  // loading screen fades out over the HUD first.)
  bool switched = false;
  for (int i = 0; i < 300 && !switched; ++i) {
    app.Frame(kFrame);
    switched = engine::UiSystem::Get(app.World()).Click("_upgradesNavigationButtons/4");
  }
  ASSERT_TRUE(switched);
  constexpr double kSeconds = 600.0;
  const game::EventCounters& counted = game::EventCounters::Of(app.World());
  const int64_t tapsBefore = counted.Get("taps") + counted.Get("botTapsCovered");
  for (int i = 0; i < static_cast<int>(kSeconds / kFrame); ++i) app.Frame(kFrame);
  engine::Log::SetStandardErrorEnabled(true);

  EXPECT_TRUE(bot->ThroughInterface());
  const game::EventCounters& events = game::EventCounters::Of(app.World());
  // 5 taps a second, each a press of the tap button; the ones that meet a video, a window or
  // a popup over the button (the features' offers, the rewards) land nowhere and are counted
  // apart. Most of the time the button is free.
  const int64_t taps = events.Get("taps");
  const int64_t due = taps + events.Get("botTapsCovered") - tapsBefore;
  EXPECT_LE(due, static_cast<int64_t>(5.0 * kSeconds) + 1);
  EXPECT_GT(due, static_cast<int64_t>(0.95 * 5.0 * kSeconds));
  EXPECT_GT(taps, static_cast<int64_t>(0.3 * 5.0 * kSeconds));
  EXPECT_GT(events.Get("botFastHolds"), 0);
  EXPECT_GT(events.Get("fastUpgrades"), 0) << "the held fast button bought nothing";
  EXPECT_GT(events.Get("rowPresses"), 0);
  EXPECT_GT(events.Get("tabSwitches"), 0) << "Island rows bought without showing their tab?";
  EXPECT_EQ(bot->Purchases(), game->PurchaseCount());
  EXPECT_EQ(bot->Purchases(), events.Get("purchases"));
  EXPECT_GE(bot->Purchases(), events.Get("fastUpgrades") + 1) << "no row bought anything";
}

}  // namespace
