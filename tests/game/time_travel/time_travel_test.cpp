// The time travel room: the payout of a span, the ad rows (an interstitial that doesn't count
// for the ad tasks, a rewarded video that does), diamond rows, travels granted while one
// shows, a result window closed without its button, and the count-up of the seconds.
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/features/time_travel/time_travel_controller.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/boosters/feature_world.h"

using game::TimeTravelController;

namespace {

// A location whose best income rate is 10 coins a second, with a menu of two ad rows and a
// diamond row, the three windows of a travel in a panel stack, and a counter label.
constexpr const char* kLocation = R"([
  {"id": "game", "components": [{"type": "GameController"}]},
  {"id": "panels", "components": [{"type": "UIPanelsController", "_panels": [
    {"priorityID": 0, "panel": "none"}, {"priorityID": 1}, {"priorityID": 1}, {"priorityID": 1},
    {"priorityID": 1, "panel": "menu"}, {"priorityID": 1, "panel": "travel"}, {"priorityID": 1}, {"priorityID": 1},
    {"priorityID": 1, "panel": "result"}]}],
   "children": [{"id": "none", "active": false}, {"id": "menu", "active": false}, {"id": "travel", "active": false},
                {"id": "result", "active": false}]},
  {"id": "count", "components": [{"type": "UiTransform"}, {"type": "Label"}]},
  {"id": "travel_controller", "components": [{"type": "TimeTravelController",
    "_timeTravelItems": [{"skipTime": 1800, "price": 0}, {"skipTime": 3600, "price": 0}, {"skipTime": 14400, "price": 20}]}]}
])";

class TimeTravelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    game::UtilityHelper::SetDouble(w.Store(), "player_production_cache", 10.0);
    ASSERT_TRUE(w.Load(kLocation));
    w.Run(0.1);
    travel = w.Get<TimeTravelController>("travel_controller");
    panels = game::UIPanelsController::Instance();
    ASSERT_DOUBLE_EQ(w.Game()->GetProductionCoinsPerSecond(true), 10.0);
  }
  void TearDown() override { engine::Log::SetStandardErrorEnabled(true); }

  int64_t Count(const char* kind) { return game::EventCounters::Of(w.world).Get(kind); }
  // Plays the travel window through to the result.
  void Travel() { w.Run(TimeTravelController::kTravelSeconds + 0.1); }

  test::FeatureWorld w;
  TimeTravelController* travel = nullptr;
  game::UIPanelsController* panels = nullptr;
};

TEST_F(TimeTravelTest, ASpanPaysTheBestRateTimesTheSpanTimesTheCostMultiplier) {
  struct Case {
    int32_t seconds;
    float multiplier;
    double coins;
  } cases[] = {
      {3600, 1.5f, 3600 * 10 * 1.5},
      {30 * 60, 1.0f, 1800 * 10},  // the wheel's reward of 30 minutes
      {20, 2.0f, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    w.Game()->globalCostMultiliper = c.multiplier;
    const double before = w.Game()->playerCoins();
    travel->TimeBoostSimple(c.seconds);
    EXPECT_TRUE(panels->IsWindowShown(TimeTravelController::kTravelWindow));
    Travel();
    ASSERT_TRUE(travel->ResultShown());
    EXPECT_TRUE(panels->IsWindowShown(TimeTravelController::kResultWindow));
    EXPECT_EQ(travel->TargetValue(), c.seconds);
    EXPECT_DOUBLE_EQ(travel->Coins(), c.coins);
    travel->TakeReward();
    EXPECT_DOUBLE_EQ(w.Game()->playerCoins(), before + c.coins);
    EXPECT_FALSE(panels->IsWindowShown(TimeTravelController::kResultWindow));
  }
  EXPECT_EQ(Count("timeTravels"), 3);
  travel->TakeReward();  // nothing left to take
  EXPECT_EQ(Count("timeTravels"), 3);
}

TEST_F(TimeTravelTest, TheFirstAdRowIsAnInterstitialThatDoesNotCountForTheAdTasks) {
  struct Case {
    int32_t row;
    game::AdsOperations::AdType type;
    std::vector<std::string> calls;
  } cases[] = {
      {0, game::AdsOperations::AdType::Interstitial, {"ad_timetravel1800"}},
      {1, game::AdsOperations::AdType::RewardedVideo, {"UpdateAdTask reward", "ad_timetravel3600"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    w.ads->shown.clear();
    w.tasks->calls.clear();
    travel->TimeBoost(c.row);
    ASSERT_EQ(w.ads->shown.size(), 1u);
    EXPECT_EQ(w.ads->shown[0], c.type);
    EXPECT_EQ(w.tasks->calls, c.calls);
    EXPECT_FALSE(w.Game()->isAdWatching);
    Travel();
    EXPECT_EQ(travel->TargetValue(), c.row == 0 ? 1800 : 3600);
    travel->TakeReward();
  }
}

TEST_F(TimeTravelTest, AnAdClosedEarlyOrMissingPaysNothingAndFreesTheAds) {
  for (const bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "closed early" : "not loaded");
    w.ads->loaded = loaded;
    w.ads->outcome = test::FakeAds::Outcome::Close;
    travel->TimeBoost(1);
    w.Run(2.0);
    EXPECT_EQ(travel->PendingCount(), 0u);
    EXPECT_FALSE(w.Game()->isAdWatching);
    EXPECT_FALSE(panels->IsWindowShown(TimeTravelController::kTravelWindow));
  }
}

TEST_F(TimeTravelTest, TheAdRowReadsTheRateWhenTheAdEnds) {
  w.ads->outcome = test::FakeAds::Outcome::Hold;
  travel->TimeBoost(1);
  game::UtilityHelper::SetDouble(w.Store(), "player_production_cache", 10.0);
  w.Game()->UpdateCoins(1e6, true);  // income while the ad plays raises the best rate
  w.Run(5.0);
  const double rate = w.Game()->GetProductionCoinsPerSecond(true);
  ASSERT_GT(rate, 10.0);
  w.ads->Finish(true);
  Travel();
  EXPECT_DOUBLE_EQ(travel->Coins(), rate * 3600);
}

TEST_F(TimeTravelTest, ADiamondRowTakesItsPriceOrDoesNothing) {
  travel->TimeBoost(2);  // 20 diamonds, none held
  EXPECT_EQ(travel->PendingCount(), 0u);
  w.Game()->UpdateDiamonds(25);
  travel->TimeBoost(2);
  EXPECT_EQ(w.Wallet()->playerDiamonds(), 5);
  EXPECT_TRUE(w.ads->shown.empty());
  Travel();
  EXPECT_DOUBLE_EQ(travel->Coins(), 14400 * 10.0);
  travel->TimeBoost(7);  // no such row
  EXPECT_EQ(travel->PendingCount(), 1u);
}

TEST_F(TimeTravelTest, TravelsGrantedWhileOneShowsArePaidInTurn) {
  travel->TimeBoostSimple(60);
  w.Run(0.5);
  travel->TimeBoostSimple(120);  // while the first travels
  Travel();
  travel->TimeBoostSimple(180);  // while the first's result shows
  EXPECT_EQ(travel->TargetValue(), 60);
  EXPECT_EQ(travel->PendingCount(), 3u);
  const double before = w.Game()->playerCoins();
  for (int32_t span : {60, 120, 180}) {
    ASSERT_TRUE(travel->ResultShown()) << span;
    EXPECT_EQ(travel->TargetValue(), span);
    travel->TakeReward();
    Travel();
  }
  EXPECT_DOUBLE_EQ(w.Game()->playerCoins(), before + 360 * 10.0);
  EXPECT_EQ(Count("timeTravels"), 3);
}

TEST_F(TimeTravelTest, AResultClosedWithoutItsButtonIsPaidAnyway) {
  travel->TimeBoostSimple(600);
  Travel();
  const double before = w.Game()->playerCoins();
  panels->CloseAllWindows();  // the card's close button
  w.Run(0.1);
  EXPECT_DOUBLE_EQ(w.Game()->playerCoins(), before + 6000.0);
  EXPECT_EQ(travel->PendingCount(), 0u);
}

// ---- counting up ---------------------------------------------------------------------------

TEST(TimeTravelCount, CountsEverySpanUpAndLandsOnTheTargetAtTheDuration) {
  struct Case {
    int32_t start, target;
    double elapsed, duration;
    int32_t value;
  } cases[] = {
      {0, 20, 0.25, 0.5, 10},     // a span shorter than the frames still moves
      {0, 20, 1.0 / 60, 0.5, 0},
      {0, 20, 0.5, 0.5, 20},
      {0, 86400, 0.25, 0.5, 43200},
      {0, 86400, 0.75, 0.5, 86400},
      {30, 20, 0.0, 0.5, 20},      // nothing to count
      {0, 20, 0.1, 0.0, 20},       // no duration: at once
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeTravelController::CountUpValue(c.start, c.target, c.elapsed, c.duration), c.value)
        << c.target << " at " << c.elapsed;
}

TEST_F(TimeTravelTest, TheCountRoutineReachesShortSpansAndEnds) {
  engine::Label* label = w.Get<engine::Label>("count");
  for (int32_t target : {20, 7, 86400}) {
    SCOPED_TRACE(target);
    engine::RoutineHandle routine = travel->StartRoutine(
        travel->CountUpToTarget(label->HandleAs<engine::Label>(), 0, target, 0.5f, "+", " s", 0.0f));
    int frames = 0;
    while (w.world.GetScheduler().IsRunning(routine) && frames < 120) {
      w.world.Step(1.0 / 60.0);
      ++frames;
    }
    EXPECT_FALSE(w.world.GetScheduler().IsRunning(routine));
    EXPECT_LE(frames, 31);  // 0.5 s of frames, and no more
    EXPECT_EQ(label->Text(), "+" + std::to_string(target) + " s");
  }
}

}  // namespace
