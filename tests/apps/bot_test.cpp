// The bot plays location 1 through its HUD: everything it does is a press or a hold on a
// control ("clikerIcon", "_fastUpgradeButton", "_upgradesNavigationButtons/<t>",
// "Row<t>_<id>/_buyButton"), so what the game counts must match what it pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/island-sim/bot.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// Plays until the window shows, for at most `seconds` of game time; true when it showed.
bool PlayUntilShown(game::GameApp& app, const char* window, double seconds) {
  engine::UiSystem& ui = engine::UiSystem::Get(app.World());
  for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
    app.Frame(kFrame);
    if (ui.IsVisible(window)) return true;
  }
  return false;
}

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

namespace {

// The travel habit opens the locations window every minute; when no later location is open it
// must close it again, even when the close button doesn't answer at the first try (the window
// still standing up, a popup's fade over it). A window left open covers the island, every row
// and every other habit, and the whole game stands still behind it.
TEST(BotThroughTheInterface, ClosesTheLocationsWindowEvenWhenItsButtonAnswersLate) {
  test::TempFolder folder("island-bot-travel");
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.saveDir = folder.Path();
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  sim::AddBot(app.World());
  engine::UiSystem& ui = engine::UiSystem::Get(app.World());
  // The habit's first look at the window, a minute into the location.
  ASSERT_TRUE(PlayUntilShown(app, "LocationsWindow", 180.0)) << "the bot never looked at the locations";
  engine::Button* close = ui.FindControl<engine::Button>("LocationsWindow/CloseButton");
  ASSERT_NE(close, nullptr);
  close->SetInteractable(false);
  for (int i = 0; i < static_cast<int>(3.0 / kFrame); ++i) app.Frame(kFrame);
  EXPECT_TRUE(ui.IsVisible("LocationsWindow")) << "closed by some other way";
  close->SetInteractable(true);
  for (int i = 0; i < static_cast<int>(2.0 / kFrame); ++i) app.Frame(kFrame);
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_FALSE(ui.IsVisible("LocationsWindow")) << "the locations window was left open";
}

// The same for the battle pass: a visit ends only when its window is gone.
TEST(BotThroughTheInterface, ClosesTheBattlePassWindowEvenWhenItsButtonAnswersLate) {
  test::TempFolder folder("island-bot-season");
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.saveDir = folder.Path();
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  sim::AddBot(app.World());
  engine::UiSystem& ui = engine::UiSystem::Get(app.World());
  // The first visit comes once a reward waits in the pass.
  ASSERT_TRUE(PlayUntilShown(app, "BattlePassWindow", 1800.0)) << "the bot never visited the battle pass";
  // The close button sits deep in the window's card.
  const auto findClose = [](auto& self, engine::SceneObject& object) -> engine::Button* {
    for (engine::SceneObject* child : object.Children()) {
      if (child->Name() == "CloseButton") return child->GetComponent<engine::Button>();
      if (engine::Button* found = self(self, *child)) return found;
    }
    return nullptr;
  };
  engine::SceneObject* window = app.World().FindObject("BattlePassWindow");
  ASSERT_NE(window, nullptr);
  engine::Button* close = findClose(findClose, *window);
  ASSERT_NE(close, nullptr);
  close->SetInteractable(false);
  for (int i = 0; i < static_cast<int>(25.0 / kFrame); ++i) app.Frame(kFrame);
  close->SetInteractable(true);
  for (int i = 0; i < static_cast<int>(5.0 / kFrame) && ui.IsVisible("BattlePassWindow"); ++i) app.Frame(kFrame);
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_FALSE(ui.IsVisible("BattlePassWindow")) << "the battle pass window was left open";
}

}  // namespace
