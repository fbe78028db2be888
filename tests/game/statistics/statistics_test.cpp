// The lifetime figures: counted from what the game tells, saved under their own keys, shown
// in window 20, and carried across a restart.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/offscreen_render.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/utility_helper.h"
#include "game/core/watched_ads.h"
#include "game/features/statistics/statistics_controller.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/support/temp_folder.h"

namespace {

using game::StatisticsController;
constexpr double kFrame = 1.0 / 60.0;

// Each test plays the whole game offline on a temporary save folder. Resetting app_ and calling
// Start again is a restart on the same saves. stats_ points into the running app's world, so it is
// valid only from one Start until the next reset.
class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_FALSE(folder_.Path().empty());
    Start();
  }
  // The clock callback is set before the app starts, so the first day the game sees is already
  // that of now_. It reads now_ through the fixture, so moving now_ needs no new callback within a
  // run.
  void Start() {
    app_ = std::make_unique<game::GameApp>(game::GameAppOptions{.saveDir = folder_.Path(), .offline = true});
    app_->World().GetClock().SetWallClock([this] { return now_; });
    ASSERT_TRUE(app_->Start());
    // At most 600 frames, ten seconds of game time, are given for the scene to come up. The
    // assertion after the loop turns a timeout into a failure.
    for (int frame = 0; frame < 600 && app_->Scenes().ActiveSceneName() != "location1"; ++frame) app_->Frame(kFrame);
    ASSERT_EQ(app_->Scenes().ActiveSceneName(), "location1");
    app_->Frame(kFrame);
    stats_ = app_->World().FindFirst<StatisticsController>();
    ASSERT_NE(stats_, nullptr);
  }
  void Seconds(double seconds) {
    // The count is cut to whole frames: 1.1 seconds are 66 frames, 0.5 seconds are 30.
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) app_->Frame(kFrame);
  }

  // Members are destroyed in reverse order, so the folder must stand before app_ to outlive the
  // app that saves into it.
  test::TempFolder folder_{"island-statistics"};
  // This is 2027-01-15 08:00 UTC, early enough that three hours more still fall on the same day.
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::from_time_t(1'800'000'000);
  std::unique_ptr<game::GameApp> app_;
  StatisticsController* stats_ = nullptr;
};

TEST_F(Statistics, CountsWhatHappensAndOnlyGainsAsEarnings) {
  engine::PreferenceStore& store = app_->Prefs();
  const double earnedBefore = game::UtilityHelper::GetDouble(store, "stats.coinsearned", 0.0);
  game::EventCounters& counters = game::EventCounters::Of(app_->World());
  counters.Add("taps", 3);
  counters.Add("purchases");
  counters.Add("dailyClaims");
  counters.Add("tasksClaimed");
  counters.Add("randomTasksClaimed");
  game::GameController* controller = game::GameController::Instance();
  // A frame follows the gain before the spending, so the two don't reach the game as one net gain
  // of 600.
  controller->UpdateCoins(1000, false);
  app_->Frame(kFrame);
  controller->UpdateCoins(-400, false);  // spending is no earning lost
  app_->Frame(kFrame);
  Seconds(1.1);
  EXPECT_EQ(store.GetInt("stats.taps"), 3);
  EXPECT_EQ(store.GetInt("stats.purchases"), 1);
  EXPECT_EQ(store.GetInt("stats.rewards.daily"), 1);
  // One claimed task and one claimed random task go into the same figure, hence 2.
  EXPECT_EQ(store.GetInt("stats.rewards.tasks"), 2);
  const double earned = game::UtilityHelper::GetDouble(store, "stats.coinsearned", 0.0) - earnedBefore;
  // Other income may add a little, so a range is checked. Net counting would give about 600 and
  // miss the lower bound; counting the spent 400 as a gain would reach 1400 and miss the upper
  // one.
  EXPECT_GE(earned, 1000.0);
  EXPECT_LT(earned, 1400.0) << "the spent 400 came back out of nothing";
  EXPECT_EQ(store.GetInt("stats.days"), 1);
}

TEST_F(Statistics, DaysCountOncePerDayAndFiguresSurviveARestart) {
  game::EventCounters::Of(app_->World()).Add("taps", 5);
  Seconds(1.1);
  // The old app must be gone before Start opens the same save folder again.
  app_.reset();
  now_ += std::chrono::hours(3);  // later the same day
  Start();
  Seconds(1.1);
  EXPECT_EQ(app_->Prefs().GetInt("stats.days"), 1);
  EXPECT_EQ(stats_->RowText(StatisticsController::Taps), "5") << "the new run's counters start at 0";
  app_.reset();
  // Now 27 hours after the first start, on the next calendar day, so the third run makes the
  // second day.
  now_ += std::chrono::hours(24);
  Start();
  Seconds(1.1);
  EXPECT_EQ(stats_->RowText(StatisticsController::DaysPlayed), "2");
}

TEST_F(Statistics, TheWindowShowsEveryRow) {
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The wait below is only half a second,
  // because the expected text has no room for another counted second.
  app_->Prefs().SetInt("stats.playtime", 3725);
  game::WatchedAds::Of(app_->World()).Add();
  game::UIPanelsController::Instance()->ChangeWindow(StatisticsController::kWindow);
  Seconds(0.5);
  ASSERT_EQ(stats_->_values.size(), static_cast<size_t>(StatisticsController::kRows));
  for (size_t row = 0; row < stats_->_values.size(); ++row) {
    ASSERT_NE(stats_->_values[row].Get(), nullptr) << row;
    EXPECT_EQ(stats_->_values[row].Get()->Text(), stats_->RowText(static_cast<StatisticsController::Row>(row))) << row;
  }
  EXPECT_EQ(stats_->RowText(StatisticsController::PlayTime), "1:02:05");
  EXPECT_EQ(stats_->RowText(StatisticsController::AdsWatched), "1");
  // No frame runs between the deletion and the check: the row's text must come from the store at
  // the moment it is asked for, and a missing key counts as zero.
  app_->Prefs().DeleteKey("stats.playtime");
  EXPECT_EQ(stats_->RowText(StatisticsController::PlayTime), "0:00:00");
}

// The window as the player sees it, in English and German; ISLAND_SHOTS_DIR keeps copies.
TEST_F(Statistics, TheWindowAsShown) {
  game::EventCounters::Of(app_->World()).Add("taps", 1234);
  game::GameController::Instance()->UpdateCoins(98765, false);
  game::UIPanelsController::Instance()->ChangeWindow(StatisticsController::kWindow);
  const char* shots = std::getenv("ISLAND_SHOTS_DIR");
  for (const char* language : {"English", "German"}) {
    ASSERT_TRUE(game::LocalizationManager::Of(app_->World()).SetLanguage(language));
    Seconds(1.1);
    engine::UiSystem::Get(app_->World()).Update();
    const std::string name = std::string("statistics-") + language + ".png";
    const std::filesystem::path shot = folder_.Path() / name;
    ASSERT_TRUE(engine::SaveOffscreenScreenshot(app_->World(), {720, 1280}, shot.string()));
    // The size only shows that a picture was written; how it looks is for a person to judge from
    // the copies.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    // An unset or empty variable keeps no copies. The target folder must exist already, since
    // copy_file doesn't create it.
    if (shots && *shots)
      std::filesystem::copy_file(shot, std::filesystem::path(shots) / name, std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
