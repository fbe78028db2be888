// The boosters room: booster prices and their highest levels, the tap booster paying a tap,
// saved levels that content no longer allows, and the double-money boost (video, extension,
// the one clock, a game closed or a device clock moved back, keys written only on change, the
// keys of another location).
#include <algorithm>
#include <chrono>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/ui/label.h"
#include "engine/scene/scene_loader.h"
#include "game/core/event_counters.h"
#include "game/core/upgrade_item_handler.h"
#include "game/features/boosters/game_boost_handler.h"
#include "game/features/clock/time_manager.h"
#include "tests/game/boosters/feature_world.h"
#include "tests/game/core_data/recording_store.h"
#include "tests/support/allocation_counter.h"

using namespace std::chrono_literals;
using game::GameBoostHandler;

namespace {

// A location with a booster handler of four tap levels and its three rows.
std::string Location(int index = 1, const std::string& taps = "[1, 2, 3, 5]") {
  return R"([
    {"id": "game", "components": [{"type": "GameController", "currentLevelIndex": )" +
         std::to_string(index) + R"(, "_tapReward": 7}]},
    {"id": "row0", "components": [{"type": "UpgradeItemHandler"}]},
    {"id": "row1", "components": [{"type": "UpgradeItemHandler"}]},
    {"id": "row2", "components": [{"type": "UpgradeItemHandler"}]},
    {"id": "boosters", "components": [{"type": "GameBoostHandler", "productionOnTap": )" +
         taps + R"(, "_upgradeItemHandlers": ["row0", "row1", "row2"]}]}
  ])";
}

class BoostersTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStandardErrorEnabled(false); }
  void TearDown() override { engine::Log::SetStandardErrorEnabled(true); }

  GameBoostHandler& Boosts(test::FeatureWorld& w) { return *w.Get<GameBoostHandler>("boosters"); }
  int64_t Count(test::FeatureWorld& w, const char* kind) { return game::EventCounters::Of(w.world).Get(kind); }
};

// ---- boosters ------------------------------------------------------------------------------

TEST_F(BoostersTest, PricesFollowTheTableAndEachBoosterStopsAtItsHighestLevel) {
  struct Case {
    int id;
    int level;         // saved level before the purchase
    double price;      // of the next level
    bool canBuy;
  } cases[] = {
      {0, 0, 10 * 375000.0, true},
      {0, 8, 90 * 375000.0, true},
      {0, 9, 100 * 375000.0, false},
      {1, 0, 10 * 500000.0, true},
      {1, 8, 90 * 500000.0, true},    // level 8 of the offline hours can still be bought
      {1, 9, 100 * 500000.0, false},  // at 9 the row shows MAX and buying does nothing
      {2, 0, 1 * 500.0 * 5, true},
      {2, 2, 3 * 500.0 * 15, true},
      {2, 3, 5 * 500.0 * 20, false},  // four tap levels: the highest is the last entry
  };
  const char* keys[] = {"offline_production_level", "offline_time_level", "production_on_tap_level"};
  for (const Case& c : cases) {
    SCOPED_TRACE("booster " + std::to_string(c.id) + " at level " + std::to_string(c.level));
    test::FeatureWorld w;
    w.Store().SetInt(keys[c.id], c.level);
    ASSERT_TRUE(w.Load(Location(), 1e9));
    w.Run(0.1);
    GameBoostHandler& boosts = Boosts(w);
    EXPECT_DOUBLE_EQ(boosts.GetBooseterPriceReal(c.id), c.price);
    auto* row = w.Get<game::UpgradeItemHandler>("row" + std::to_string(c.id));
    EXPECT_EQ(row->StateId(), c.canBuy ? 2 : 3);

    const double coins = w.Game()->playerCoins();
    boosts.UpdateBooseter(c.id);
    EXPECT_EQ(boosts.BooseterLevel(c.id), c.canBuy ? c.level + 1 : c.level);
    EXPECT_DOUBLE_EQ(w.Game()->playerCoins(), c.canBuy ? coins - c.price : coins);
    EXPECT_EQ(w.Store().GetInt(keys[c.id], -1), c.canBuy ? c.level + 1 : c.level);
    EXPECT_EQ(Count(w, "boostersBought"), c.canBuy ? 1 : 0);
  }
}

TEST_F(BoostersTest, ABoosterThePlayerCannotPayIsNeitherBoughtNorCharged) {
  test::FeatureWorld w;
  ASSERT_TRUE(w.Load(Location(), 1000.0));  // the first tap level costs 2500
  w.Run(0.1);
  EXPECT_EQ(w.Get<game::UpgradeItemHandler>("row2")->StateId(), 1);
  Boosts(w).UpdateBooseter(2);
  Boosts(w).UpdateBooseter(7);  // no such booster
  EXPECT_EQ(Boosts(w).maxProductionOnTapLevel, 0);
  EXPECT_DOUBLE_EQ(w.Game()->playerCoins(), 1000.0);
}

TEST_F(BoostersTest, TheTapBoosterDecidesWhatATapPays) {
  test::FeatureWorld w;
  ASSERT_TRUE(w.Load(Location(), 1e9));
  w.Run(0.1);
  for (int i = 0; i < 4; ++i) Boosts(w).UpdateBooseter(2);  // the fourth finds the highest level reached
  EXPECT_EQ(Boosts(w).maxProductionOnTapLevel, 3);
  EXPECT_EQ(Boosts(w).GetBooseterInfo(2), 5);
  EXPECT_EQ(Boosts(w).GetBooseterInfo(0), 0);
  const double before = w.Game()->playerCoins();
  w.Game()->RewardedClick();
  EXPECT_DOUBLE_EQ(w.Game()->playerCoins(), before + 5);  // not the location's plain _tapReward of 7
}

TEST_F(BoostersTest, SavedLevelsOutsideTheirRangeAreClampedWithALogLine) {
  test::FeatureWorld w;
  w.Store().SetInt("production_on_tap_level", 12);  // content now has four tap levels
  w.Store().SetInt("offline_time_level", 42);
  w.Store().SetInt("offline_production_level", -3);
  engine::LogCapture capture;
  ASSERT_TRUE(w.Load(Location()));
  EXPECT_EQ(Boosts(w).maxProductionOnTapLevel, 3);
  EXPECT_EQ(Boosts(w).maxOfflineTimeLevel, 9);
  EXPECT_EQ(Boosts(w).maxOfflineProductionLevel, 0);
  EXPECT_EQ(Boosts(w).GetBooseterInfo(2), 5);
  EXPECT_TRUE(capture.Contains("production_on_tap_level"));
  EXPECT_TRUE(capture.Contains("offline_time_level"));
}

TEST_F(BoostersTest, ContentWithoutTapLevelsIsRefused) {
  test::FeatureWorld w;
  engine::SceneLoader loader(w.world, *w.world.FindService<engine::ComponentRegistry>());
  const engine::LoadResult result = loader.LoadText(
      R"({"objects": [{"id": "boosters", "components": [{"type": "GameBoostHandler", "productionOnTap": []}]}]})",
      "boosters.json");
  EXPECT_FALSE(result);
  bool named = false;
  for (const std::string& error : result.errors) named = named || error.find("productionOnTap") != std::string::npos;
  EXPECT_TRUE(named);
}

// ---- double money --------------------------------------------------------------------------

TEST_F(BoostersTest, AVideoStartsFiveMinutesASecondStretchesToTwentyAndAThirdDoesNothing) {
  test::FeatureWorld w;
  ASSERT_TRUE(w.Load(Location()));
  w.Run(0.1);
  GameBoostHandler& boosts = Boosts(w);
  boosts.DoubleMoney();
  EXPECT_TRUE(boosts.IsBoostRunning());
  EXPECT_FLOAT_EQ(boosts.TimeCount(), 300.0f);
  EXPECT_TRUE(w.Game()->doubleMoney);
  EXPECT_FALSE(w.Game()->isAdWatching);
  EXPECT_EQ(w.Store().GetString("lastSession_doublemoney", ""), "2026-12-25T02:00:00Z");

  w.RunBy(120.0, 1.0);
  boosts.DoubleMoney();
  EXPECT_FLOAT_EQ(boosts.TimeCount(), 1200.0f);
  boosts.DoubleMoney();  // already stretched: no third video
  EXPECT_EQ(w.ads->shown.size(), 2u);
  EXPECT_EQ(Count(w, "doubleMoneyRuns"), 2);
  EXPECT_EQ(w.tasks->calls, (std::vector<std::string>{"UpdateAdTask reward", "ad_doubleMoney5", "UpdateAdTask reward",
                                                      "ad_doubleMoney15"}));

  w.RunBy(1078.0, 1.0);  // 1198 s after the first start
  EXPECT_TRUE(w.Game()->doubleMoney);
  EXPECT_NEAR(boosts.RemainingSeconds(), 2.0f, 1.01f);
  w.RunBy(3.0, 1.0);
  EXPECT_FALSE(boosts.IsBoostRunning());
  EXPECT_FALSE(w.Game()->doubleMoney);
  EXPECT_EQ(w.Store().GetString("lastSession_doublemoney", "x"), "");
  boosts.DoubleMoney();  // over: a new boost can start
  EXPECT_FLOAT_EQ(boosts.TimeCount(), 300.0f);
}

TEST_F(BoostersTest, AVideoClosedEarlyOrNotAvailableStartsNothing) {
  for (const bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "closed early" : "no video loaded");
    test::FeatureWorld w;
    ASSERT_TRUE(w.Load(Location()));
    w.Run(0.1);
    w.ads->loaded = loaded;
    w.ads->outcome = test::FakeAds::Outcome::Close;
    Boosts(w).DoubleMoney();
    EXPECT_FALSE(Boosts(w).IsBoostRunning());
    EXPECT_FALSE(w.Game()->isAdWatching);  // other ads may show again
    EXPECT_TRUE(w.tasks->calls.empty());
    EXPECT_EQ(Count(w, "doubleMoneyRuns"), 0);
  }
}

TEST_F(BoostersTest, ANoAdTicketStartsTheBoostWithoutAVideo) {
  test::FeatureWorld w;
  ASSERT_TRUE(w.Load(Location()));
  w.Game()->UpdateNoAdTickets(2);
  w.Run(0.1);
  Boosts(w).DoubleMoney();
  EXPECT_TRUE(Boosts(w).IsBoostRunning());
  EXPECT_TRUE(w.ads->shown.empty());
  EXPECT_TRUE(w.tasks->calls.empty());  // no video was watched
  EXPECT_EQ(w.Wallet()->noAdTicketsCount(), 1);
}

TEST_F(BoostersTest, TheBoostCountsOnTheGamesOneClockNotTheDevicesClock) {
  test::FeatureWorld w;
  ASSERT_TRUE(w.Load(Location()));
  w.Run(0.1);
  Boosts(w).DoubleMoney();
  w.RunBy(60.0, 1.0);
  w.wall += 24h * 3650;  // the device clock jumps while the game runs
  w.RunBy(60.0, 1.0);
  EXPECT_TRUE(Boosts(w).IsBoostRunning());
  EXPECT_NEAR(Boosts(w).RemainingSeconds(), 180.0f, 1.01f);
}

// A boost saved by an earlier run, read by a new world whose device clock reads `now`.
struct SavedBoost {
  const char* start;
  int running;
  float timeCount;
};

TEST_F(BoostersTest, ASavedBoostIsReadOnTheOneClockAndNeverRunsLongerThanItsLength) {
  struct Case {
    const char* name;
    SavedBoost saved;
    std::chrono::seconds away;  // the device clock at start, from 02:00:00
    bool runningAfterFirstFrame;
    float remaining;            // when still running
    bool logged;
  } cases[] = {
      {"closed for 10 minutes during a 5-minute boost", {"2026-12-25T02:00:00Z", 1, 300.0f}, 600s, false, 0.0f, false},
      {"closed for 10 minutes during a stretched boost", {"2026-12-25T02:00:00Z", 1, 1200.0f}, 600s, true, 600.0f, false},
      {"the device clock was moved back a day", {"2026-12-25T02:00:00Z", 1, 300.0f}, -86400s, true, 300.0f, false},
      {"a start written in another form", {"25.12.2026 02:00:00", 1, 300.0f}, 60s, false, 0.0f, true},
      {"a boost length that can't be right", {"2026-12-25T02:00:00Z", 1, 1e9f}, 60s, true, 1140.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FeatureWorld w;
    w.Store().SetString("lastSession_doublemoney", c.saved.start);
    w.Store().SetInt("lastSession_doublemoney_bool", c.saved.running);
    w.Store().SetFloat("lastSession_doublemoney_timecount", c.saved.timeCount);
    w.wall += c.away;
    engine::LogCapture capture;
    ASSERT_TRUE(w.Load(Location()));
    w.world.Step(1.0 / 60.0);
    // Only what can't be read or can't be right is logged.
    EXPECT_EQ(capture.Contains(engine::LogLevel::Error, "Boosters"), c.logged);
    GameBoostHandler& boosts = Boosts(w);
    EXPECT_EQ(boosts.IsBoostRunning(), c.runningAfterFirstFrame);
    EXPECT_EQ(w.Game()->doubleMoney, c.runningAfterFirstFrame);
    if (c.runningAfterFirstFrame) {
      EXPECT_NEAR(boosts.RemainingSeconds(), c.remaining, 1.01f);
    } else {
      EXPECT_EQ(w.Store().GetString("lastSession_doublemoney", "x"), "");
      EXPECT_EQ(w.Store().GetInt("lastSession_doublemoney_bool", -1), 0);
    }
  }
}

TEST_F(BoostersTest, ABoostStartedInTheFutureEndsNoLaterThanItsLengthFromNow) {
  test::FeatureWorld w;
  w.Store().SetString("lastSession_doublemoney", "2026-12-26T02:00:00Z");  // a day ahead of the device
  w.Store().SetInt("lastSession_doublemoney_bool", 1);
  w.Store().SetFloat("lastSession_doublemoney_timecount", 300.0f);
  ASSERT_TRUE(w.Load(Location()));
  w.RunBy(299.0, 1.0);
  EXPECT_TRUE(Boosts(w).IsBoostRunning());
  w.RunBy(2.0, 1.0);
  EXPECT_FALSE(Boosts(w).IsBoostRunning());
}

TEST_F(BoostersTest, BoostKeysAreWrittenOnlyWhenTheyChange) {
  auto recording = std::make_unique<game::testing::RecordingStore>();
  game::testing::RecordingStore* store = recording.get();
  test::FeatureWorld w(std::move(recording));
  ASSERT_TRUE(w.Load(Location()));
  w.Run(1.0);
  const auto boostWrites = [store] {
    int n = 0;
    for (const std::string& key : store->writes)
      if (key.rfind("lastSession_doublemoney", 0) == 0 || key.find("_level") != std::string::npos) ++n;
    return n;
  };
  store->writes.clear();
  w.Run(2.0);  // no boost: the reset state is held without writing it again
  EXPECT_EQ(boostWrites(), 0);

  Boosts(w).DoubleMoney();
  EXPECT_GT(boostWrites(), 0);
  store->writes.clear();
  w.Run(2.0);  // running: the countdown moves, the keys stay
  EXPECT_EQ(boostWrites(), 0);
}

TEST_F(BoostersTest, ARunningBoostAndTheShownRowsAllocateNothingAFrame) {
  test::FeatureWorld w;
  std::string location = Location();
  location.replace(location.rfind("]"), 1, R"(,
    {"id": "countdown", "components": [{"type": "UiTransform"}, {"type": "Label"}]},
    {"id": "boosterTexts", "components": [{"type": "GameBoostHandler", "productionOnTap": [1],
      "_timerCountText": "countdown"}]}])");
  ASSERT_TRUE(w.Load(location, 1e6));
  w.Run(1.0);
  // The controller saves its income once a second (and allocates then); every other frame
  // allocates nothing, and a running boost must not change that.
  const auto allocations = [&w](int frames) {
    std::vector<long long> counts;
    for (int frame = 0; frame < frames; ++frame) {
      const long long start = support::AllocationCount();
      w.world.Step(1.0 / 60.0);
      counts.push_back(support::AllocationCount() - start);
    }
    return counts;
  };
  const std::vector<long long> idle = allocations(180);
  const long long tick = *std::max_element(idle.begin(), idle.end());

  Boosts(w).DoubleMoney();
  w.Get<GameBoostHandler>("boosterTexts")->DoubleMoney();
  w.Run(2.0);  // warm-up: the countdown's text has taken its room
  const std::string shown = w.Get<engine::Label>("countdown")->Text();
  const std::vector<long long> running = allocations(180);  // three new seconds on the countdown
  int last = -100;
  for (int frame = 0; frame < static_cast<int>(running.size()); ++frame) {
    if (running[frame] == 0) continue;
    EXPECT_EQ(running[frame], tick) << "frame " << frame;
    EXPECT_GE(frame - last, 55) << "a second allocating frame within the controller's second, at " << frame;
    last = frame;
  }
  EXPECT_NE(w.Get<engine::Label>("countdown")->Text(), shown);
}

TEST_F(BoostersTest, KeysOfLocationTwoEndInTwo) {
  test::FeatureWorld w;
  w.Store().SetInt("offline_time_level", 5);  // location 1's level is not location 2's
  ASSERT_TRUE(w.Load(Location(2), 1e9));
  w.Run(0.1);
  EXPECT_EQ(Boosts(w).maxOfflineTimeLevel, 0);
  Boosts(w).UpdateBooseter(1);
  Boosts(w).DoubleMoney();
  EXPECT_EQ(w.Store().GetInt("offline_time_level2", -1), 1);
  EXPECT_EQ(w.Store().GetInt("offline_time_level", -1), 5);
  EXPECT_EQ(w.Store().GetString("lastSession_doublemoney2", ""), "2026-12-25T02:00:00Z");
  EXPECT_EQ(w.Store().GetInt("lastSession_doublemoney_bool2", -1), 1);
  EXPECT_FALSE(w.Store().HasKey("lastSession_doublemoney_bool"));
}

}  // namespace
