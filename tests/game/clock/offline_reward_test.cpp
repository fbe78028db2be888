// Offline earnings: the payout rule, and location 1 played through leaving and coming back on
// a hand-moved device clock: the popup, its three ways of taking the payout, and the clock
// tricks that must pay nothing extra.
#include "game/features/clock/offline_reward_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/features/clock/time_manager.h"
#include "game/services/notifications/notifications.h"
#include "game/services/ads/scripted_ad_network.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/support/temp_folder.h"

using namespace std::chrono_literals;
using game::OfflinePayout;
using game::TimeManager;

namespace {

// ---- the rule ------------------------------------------------------------------------------

TEST(OfflinePayoutRule, PaysWholeMinutesAtTenSecondsEachUpToTheHoursLimit) {
  struct Case {
    double away;           // seconds
    int timeLevel;
    int productionLevel;
    int64_t paidMinutes;
    bool shows;
  } cases[] = {
      {3 * 3600.0, 0, 0, 60, true},          // over the one-hour limit: the limit
      {59.0, 0, 0, 0, false},                // under a minute: nothing, no popup
      {61.0, 0, 0, 1, true},
      {3599.0, 0, 0, 59, true},              // whole minutes, truncated
      {10 * 3600.0, 9, 0, 600, true},        // time booster at 9: ten hours
      {3650 * 86400.0, 9, 0, 600, true},     // ten years forward: still ten hours
      {3650 * 86400.0, 0, 0, 60, true},
      {-86400.0, 0, 0, 0, false},            // the clock went back a day
      {0.0, 0, 0, 0, false},
      {3 * 3600.0, -3, 0, 60, true},         // a broken level pays as level 0
  };
  for (const Case& c : cases) {
    const OfflinePayout payout = OfflinePayout::Compute(c.away, c.timeLevel, c.productionLevel, 50.0);
    EXPECT_EQ(payout.paidMinutes, c.paidMinutes) << c.away << " s at level " << c.timeLevel;
    EXPECT_EQ(payout.Shows(), c.shows) << c.away << " s at level " << c.timeLevel;
    EXPECT_DOUBLE_EQ(payout.coins, payout.rate * static_cast<double>(c.paidMinutes * 10));
  }
}

TEST(OfflinePayoutRule, TheShareBoosterPaysTenPercentALevel) {
  // Three hours at level 0: 600 s of production at 10 % of the best rate.
  EXPECT_NEAR(OfflinePayout::Compute(3 * 3600.0, 0, 0, 50.0).coins, 600 * 5.0, 1e-4);
  EXPECT_NEAR(OfflinePayout::Compute(3 * 3600.0, 0, 4, 50.0).rate, 25.0, 1e-4);
  EXPECT_NEAR(OfflinePayout::Compute(3 * 3600.0, 0, 9, 50.0).rate, 50.0, 1e-4);
  EXPECT_FALSE(OfflinePayout::Compute(3 * 3600.0, 0, 0, 0.0).Shows()) << "no income, no popup";
  EXPECT_FALSE(OfflinePayout::Compute(3 * 3600.0, 0, 0, std::nan("")).Shows());
}

// ---- location 1, away and back -------------------------------------------------------------

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kPopup = "OfflineRewardPopup/Card";

class AwayAndBack : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    game::GameAppOptions options;
    options.makeAdNetwork = [this](engine::World&) {
      auto made = std::make_unique<game::ScriptedAdNetwork>();
      network = made.get();
      return made;
    };
    app = std::make_unique<game::GameApp>(options);
    app->World().GetClock().SetWallClock([this] { return device; });
    ASSERT_TRUE(app->Start());
    Run(5.0);  // the start-up scene, then location 1
    ASSERT_EQ(app->Scenes().ActiveSceneName(), "location1");
    Run(2.0);  // the check at the start finds no leave time: nothing
    ASSERT_NE(Handler(), nullptr);
    ASSERT_FALSE(PopupShown());
    // Some income to be paid from: the best rate is what the payout follows.
    for (int frame = 0; frame < 120; ++frame) {
      Game()->UpdateCoins(50.0, true);
      app->Frame(kFrame);
    }
    Run(1.5);
    rate = Game()->GetProductionCoinsPerSecond(true);
    ASSERT_GT(rate, 0.0);
    capped = OfflinePayout::Compute(3 * 3600.0, 0, 0, rate).coins;
  }

  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) app->Frame(kFrame);
  }
  // The player leaves, the device clock moves on by `away`, the player is back a second later.
  void Away(std::chrono::seconds away) {
    app->World().NotifyFocus(false);
    device += away;
    app->World().NotifyFocus(true);
    Run(1.5);
  }

  game::OfflineRewardHandler* Handler() { return app->World().FindFirst<game::OfflineRewardHandler>(); }
  game::GameController* Game() { return game::GameController::Instance(); }
  double Coins() { return game::PlayerData::Instance()->GetCurrentCoins(); }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app->World()); }
  bool PopupShown() { return game::UIPanelsController::Instance()->IsPopupShown(5); }
  bool Interactable(const char* button) {
    auto* control = Ui().FindControl<engine::Button>(std::string(kPopup) + "/" + button);
    return control && control->IsInteractable();
  }
  // Presses a button of the popup and gives the coins it paid.
  double Press(const char* button) {
    const double before = Coins();
    Ui().Click(std::string(kPopup) + "/" + button);
    return Coins() - before;
  }
  std::string LabelText(const char* name) {
    engine::SceneObject* object = app->World().FindObject(name, true);
    auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
    return label ? label->Text() : "";
  }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(app->World()).Get(kind); }
  std::string SavedLeave() { return app->Prefs().GetString("lastSession1"); }

  TimeManager::TimePoint device = TimeManager::TimePoint(std::chrono::seconds(1798164000));
  std::unique_ptr<game::GameApp> app;
  game::ScriptedAdNetwork* network = nullptr;
  double rate = 0.0;
  double capped = 0.0;  // what any absence past the one-hour limit pays
};

TEST_F(AwayAndBack, AnAbsencePaysTheCappedPayoutOnceAndTheLeaveTimeIsInvariantText) {
  app->World().NotifyFocus(false);
  ASSERT_TRUE(TimeManager::ParseUtc(SavedLeave())) << SavedLeave();
  app->World().NotifyFocus(true);
  Run(1.5);
  EXPECT_FALSE(PopupShown()) << "a second away is no absence";

  Away(3h);
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(LabelText("_offlineTimeText").substr(0, 6), "02:59:");
  EXPECT_NE(LabelText("_maxOfflineTimeText").find("01:00:00"), std::string::npos) << LabelText("_maxOfflineTimeText");
  EXPECT_NE(LabelText("_maxOfflineAtomsText").find("10"), std::string::npos) << LabelText("_maxOfflineAtomsText");
  EXPECT_DOUBLE_EQ(Handler()->offlineRewardCount, capped);

  EXPECT_DOUBLE_EQ(Press("MainButton"), capped);
  EXPECT_TRUE(Handler()->IsRewardCollect());
  Run(0.5);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Count("offlinePayouts"), 1);
  EXPECT_EQ(Count("offlineCoins"), std::llround(capped));

  // Back at the front again without having left: the same absence is not paid twice.
  app->World().NotifyFocus(true);
  Run(1.5);
  EXPECT_FALSE(PopupShown());
  EXPECT_DOUBLE_EQ(Press("MainButton"), 0.0);

  // Ten years forward pays the same cap.
  Away(std::chrono::hours(24 * 3650));
  ASSERT_TRUE(PopupShown());
  EXPECT_DOUBLE_EQ(Handler()->offlineRewardCount, capped);
}

TEST_F(AwayAndBack, AClockMovedBackPaysNothingAndTheNextRealAbsencePaysOnce) {
  Away(-24h);
  EXPECT_FALSE(PopupShown());
  EXPECT_TRUE(Handler()->IsRewardCollect());
  EXPECT_EQ(Count("offlinePayouts"), 0);

  device += 24h;  // the clock is put right while the game runs: nothing
  Run(2.0);
  EXPECT_FALSE(PopupShown());

  Away(2h);
  ASSERT_TRUE(PopupShown());
  EXPECT_DOUBLE_EQ(Press("MainButton"), capped);
  EXPECT_EQ(Count("offlinePayouts"), 1);
}

TEST_F(AwayAndBack, AWindowLeftRunningInTheBackgroundEarnedItsIncomeAlready) {
  // The window loses focus but keeps drawing frames for three hours (the device clock goes
  // with them), paying the live income all along: coming back is no absence.
  app->World().NotifyFocus(false);
  for (int minute = 0; minute < 180; ++minute) {
    device += 60s;
    app->Frame(60.0);
  }
  app->World().NotifyFocus(true);
  Run(1.5);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Count("offlinePayouts"), 0);

  // Half an hour of frames, then the machine sleeps for two hours: only the sleep counts.
  app->World().NotifyFocus(false);
  for (int minute = 0; minute < 30; ++minute) {
    device += 60s;
    app->Frame(60.0);
  }
  device += 2h;
  app->World().NotifyFocus(true);
  Run(1.5);
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(LabelText("_offlineTimeText").substr(0, 6), "01:59:");
}

TEST_F(AwayAndBack, AnUnreadableLeaveTimePaysNothingAndStartsAgain) {
  app->Prefs().SetString("lastSession1", "25.12.2026 03:00:00");  // a culture's local text
  engine::LogCapture capture;
  device += 5h;
  app->World().NotifyFocus(true);
  Run(1.5);
  EXPECT_FALSE(PopupShown());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "lastSession1"));
  EXPECT_TRUE(TimeManager::ParseUtc(SavedLeave())) << "reset to a readable time: " << SavedLeave();
}

TEST_F(AwayAndBack, AVideoThatDoesNotFinishLeavesThePlainCollect) {
  Away(3h);
  ASSERT_TRUE(PopupShown());
  ASSERT_TRUE(Interactable("VideoButton")) << "a video is loaded";
  for (auto outcome : {game::ScriptedAdNetwork::ShowOutcome::ClosedEarly, game::ScriptedAdNetwork::ShowOutcome::DisplayFails}) {
    network->nextShow = outcome;
    EXPECT_DOUBLE_EQ(Press("VideoButton"), 0.0);
    Run(3.0);  // the next load
    EXPECT_TRUE(PopupShown());
    EXPECT_FALSE(Handler()->IsRewardCollect());
    EXPECT_FALSE(Game()->isAdWatching);
  }
  network->nextShow = game::ScriptedAdNetwork::ShowOutcome::WatchedToEnd;
  ASSERT_TRUE(Interactable("VideoButton"));
  EXPECT_DOUBLE_EQ(Press("VideoButton"), 2.0 * capped);
  EXPECT_TRUE(Handler()->IsRewardCollect());
  EXPECT_FALSE(Game()->isAdWatching);
  EXPECT_EQ(network->showRequests.size(), 3u);
  EXPECT_DOUBLE_EQ(Press("MainButton"), 0.0) << "taken once";
}

TEST_F(AwayAndBack, AVideoOnScreenHoldsTheCollectUntilItEnds) {
  Away(3h);
  network->holdShows = true;
  EXPECT_DOUBLE_EQ(Press("VideoButton"), 0.0);
  ASSERT_TRUE(network->IsShowing());
  EXPECT_TRUE(Game()->isAdWatching);
  EXPECT_DOUBLE_EQ(Press("MainButton"), 0.0) << "no plain payout on top of the video's";
  // Losing focus under the video keeps the first leave time; coming back is not an absence.
  const std::string leave = SavedLeave();
  app->World().NotifyFocus(false);
  EXPECT_EQ(SavedLeave(), leave);
  app->World().NotifyFocus(true);
  network->FinishShow(game::ScriptedAdNetwork::ShowOutcome::WatchedToEnd);
  EXPECT_TRUE(Handler()->IsRewardCollect());
  EXPECT_FALSE(Game()->isAdWatching);
  EXPECT_EQ(Count("offlinePayouts"), 1);
}

TEST_F(AwayAndBack, ANoAdTicketOrDiamondsMultiplyWithoutAVideo) {
  Away(3h);
  Game()->UpdateNoAdTickets(1);
  EXPECT_DOUBLE_EQ(Press("VideoButton"), 2.0 * capped);
  EXPECT_TRUE(network->showRequests.empty());
  EXPECT_EQ(game::PlayerData::Instance()->noAdTicketsCount(), 0);

  Away(3h);
  ASSERT_TRUE(PopupShown());
  Run(0.1);
  EXPECT_FALSE(Interactable("DiamondsButton")) << "no diamonds yet";
  EXPECT_DOUBLE_EQ(Press("DiamondsButton"), 0.0);
  Game()->UpdateDiamonds(20);
  Run(0.1);
  ASSERT_TRUE(Interactable("DiamondsButton"));
  EXPECT_DOUBLE_EQ(Press("DiamondsButton"), 5.0 * capped);
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), 5) << "x5 costs 15 diamonds";
  EXPECT_EQ(Count("offlinePayouts"), 2);
}

TEST_F(AwayAndBack, AWaitingPayoutKeepsTheFirstLeaveTime) {
  Away(2h);
  ASSERT_TRUE(PopupShown());
  const std::string first = SavedLeave();
  app->World().NotifyFocus(false);
  EXPECT_EQ(SavedLeave(), first) << "the absence goes on counting from the first leave";
  device += 1h;
  app->World().NotifyFocus(true);
  Run(1.5);
  EXPECT_TRUE(PopupShown());
  EXPECT_DOUBLE_EQ(Press("MainButton"), capped);
}

TEST_F(AwayAndBack, ComingBackFromAVideoIsNoAbsence) {
  Game()->isAdWatching = true;  // some feature's video is on screen
  Away(3h);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(Count("offlinePayouts"), 0);
  Game()->isAdWatching = false;
}

TEST_F(AwayAndBack, LeavingSchedulesOneReminderForWhenThePaidTimeIsUsedUp) {
  // The location's reminders (game/services/notifications) keep the schedule.
  const int64_t now = std::chrono::floor<std::chrono::seconds>(
                          TimeManager::Of(app->World()).GetCurrentDateTime().time_since_epoch())
                          .count();
  app->World().NotifyFocus(false);
  app->World().NotifyFocus(false);  // a repeated focus loss saves nothing new
  // Other features (the daily calendar) schedule reminders of their own on leaving.
  const auto offline = [](const std::string& text) {
    return text == "Your storage is full. Come and collect your coins!" ||
           text == "Your island earned all it could while you were away." ||
           text == "Your island has stopped earning. Come back and collect your coins!";
  };
  std::vector<game::Notifications::Entry> offlineReminders;
  for (const auto& reminder : game::Notifications::Of(app->World()).Scheduled())
    if (offline(reminder.text)) offlineReminders.push_back(reminder);
  ASSERT_EQ(offlineReminders.size(), 1u);
  EXPECT_EQ(offlineReminders[0].fireAt - now, 3600) << "one paid hour at booster level 0";
}

// ---- runs in a row on one save -------------------------------------------------------------

// One run of the game on the save in `dir`, its device clock reading `device`.
struct SavedRun {
  SavedRun(const std::filesystem::path& dir, TimeManager::TimePoint device) : device(device) {
    game::GameAppOptions options;
    options.saveDir = dir;
    app = std::make_unique<game::GameApp>(options);
    app->World().GetClock().SetWallClock([this] { return this->device; });
    started = app->Start();
    Run(8.0);  // the start-up scene, location 1 and its return check
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) app->Frame(kFrame);
  }
  game::OfflineRewardHandler* Handler() { return app->World().FindFirst<game::OfflineRewardHandler>(); }

  TimeManager::TimePoint device;
  std::unique_ptr<game::GameApp> app;
  bool started = false;
};

TEST(AwayBetweenRuns, PlayingOnAClockSetBackMakesNoAbsenceOnceItIsPutRight) {
  engine::Log::SetStandardErrorEnabled(false);
  test::TempFolder folder("offline-runs");
  ASSERT_FALSE(folder.Path().empty());
  const TimeManager::TimePoint start = TimeManager::TimePoint(std::chrono::seconds(1798164000));
  double rate = 0.0;
  {
    SavedRun first(folder.Path(), start);
    ASSERT_TRUE(first.started);
    for (int frame = 0; frame < 120; ++frame) {
      game::GameController::Instance()->UpdateCoins(50.0, true);
      first.app->Frame(kFrame);
    }
    first.Run(1.5);
    rate = game::GameController::Instance()->GetProductionCoinsPerSecond(true);
    ASSERT_GT(rate, 0.0);
  }  // quits: the leave time is saved
  {
    SavedRun back(folder.Path(), start - 24h);  // the device clock a day behind
    ASSERT_TRUE(back.started);
    EXPECT_TRUE(back.Handler()->IsRewardCollect()) << "a leave time in the future pays nothing";
    EXPECT_EQ(game::EventCounters::Of(back.app->World()).Get("offlinePayouts"), 0);
    back.Run(600.0);  // ten minutes of play on the wrong clock
  }
  // Put right, half an hour after the first run ended: half an hour away, not a day.
  SavedRun right(folder.Path(), start + 30min);
  ASSERT_TRUE(right.started);
  ASSERT_FALSE(right.Handler()->IsRewardCollect());
  const OfflinePayout halfHour = OfflinePayout::Compute(30 * 60.0 - 60.0, 0, 0, rate);
  EXPECT_LE(right.Handler()->offlineRewardCount, halfHour.coins + 1e-6);
  EXPECT_LT(right.Handler()->offlineRewardCount, OfflinePayout::Compute(3600.0, 0, 0, rate).coins);
}

}  // namespace
