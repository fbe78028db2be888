// The wheel spinner: which sector the wheel rests on, the motion, what each sector pays, free
// spins before ad spins, an ad spin paid for only by a finished video, and the refill of ad
// spins on the game's clock (written only when it changes, safe against clocks put back or
// far forward, and against saved times it can't read).
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "game/core/event_counters.h"
#include "game/features/clock/time_manager.h"
#include "game/features/spinner/register_spinner_components.h"
#include "game/features/spinner/spinner_controller.h"
#include "game/features/spinner/spinner_reward_handler.h"
#include "game/features/spinner/spinner_wheel.h"
#include "tests/game/core_data/recording_store.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::SpinnerController;
using game::SpinnerRewardHandler;
using game::TimeManager;
using game::WheelMotion;
using namespace std::chrono_literals;

TimeManager::TimePoint At(int64_t unixSeconds) { return TimeManager::TimePoint(std::chrono::seconds(unixSeconds)); }
constexpr int64_t kTen = 1798192800;  // 2026-12-25T10:00:00Z

// ---- the sector under the pointer ----------------------------------------------------------

TEST(SpinnerWheel, EveryAngleLandsInExactlyTheSectorDrawnUnderThePointer) {
  const std::vector<std::vector<float>> wheels = {
      {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0.6f, 1, 0.7f, 1}, {3, 1}, {1}, {0, 2, 0, 1}, {0, 0, 0}};
  for (const auto& sizes : wheels) {
    for (int step = -36000; step <= 72000; ++step) {
      const float turn = step * 0.01f;
      const int won = game::SectorUnderPointer(turn, sizes);
      ASSERT_GE(won, 0);
      ASSERT_LT(won, static_cast<int>(sizes.size()));
      // The wheel's own angle under the top pointer lies inside the drawn wedge of the winner.
      const game::SectorArc arc = game::SectorArcOf(sizes, won);
      const float pointer = game::WrapDegrees(-turn);
      EXPECT_GT(arc.sweep, 0.0f) << "a sector of no size won at " << turn;
      EXPECT_GE(pointer + 1e-3f, arc.start) << "turn " << turn;
      EXPECT_LE(pointer - 1e-3f, arc.start + arc.sweep) << "turn " << turn;
    }
  }
}

TEST(SpinnerWheel, ABorderBelongsToTheSectorThatBeginsThere) {
  const std::vector<float> eight(8, 1.0f);
  const std::vector<float> uneven = {2, 1, 1};  // 180, 90 and 90 degrees
  struct Case {
    const std::vector<float>* sizes;
    float turn;  // degrees the wheel has turned clockwise
    int sector;
  };
  const Case cases[] = {
      {&eight, 0.0f, 0},      // at rest: the first sector starts under the pointer
      {&eight, 360.0f, 0},    {&eight, -0.0001f, 0},  {&eight, 0.0001f, 7},
      {&eight, 315.0f, 1},    // wheel angle 45 is the first border
      {&eight, 315.01f, 0},   {&eight, 45.0f, 7},     {&eight, 44.99f, 7},  {&eight, 180.0f, 4},
      {&eight, 1110.0f, 7},   // three turns and 30 degrees: wheel angle 330 is under the pointer
      {&uneven, 180.0f, 1},   {&uneven, 90.0f, 2},    {&uneven, 90.01f, 1}, {&uneven, 89.99f, 2},
      {&uneven, 181.0f, 0},   {&uneven, 270.0f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::SectorUnderPointer(c.turn, *c.sizes), c.sector) << "turn " << c.turn;
  EXPECT_EQ(game::SectorUnderPointer(10.0f, {}), -1);
}

// ---- the motion ----------------------------------------------------------------------------

TEST(SpinnerWheel, ASpinSpeedsUpForAbout140TicksThenSlowsByItsReducer) {
  struct Case {
    float reducer;
    float slowDownDegrees;  // roughly
  };
  for (const Case c : {Case{0.1f, 1130.0f}, Case{0.7f, 170.0f}, Case{0.4f, 290.0f}}) {
    WheelMotion wheel;
    wheel.Start(c.reducer);
    double turned = 0.0;
    int ticks = 0;
    float last = wheel.angle;
    auto tick = [&] {
      const bool rested = wheel.Tick();
      turned += game::WrapDegrees(wheel.angle - last);
      last = wheel.angle;
      ++ticks;
      return rested;
    };
    while (!wheel._round1) tick();
    EXPECT_NEAR(ticks, 141, 2);
    EXPECT_NEAR(turned, 1110.0, 25.0);
    const double speedUp = turned;
    int rests = 0;
    for (int guard = 0; guard < 1000 && rests == 0; ++guard) rests += tick() ? 1 : 0;
    EXPECT_EQ(rests, 1);
    EXPECT_TRUE(wheel.isStoped);
    EXPECT_NEAR(turned - speedUp, c.slowDownDegrees, c.slowDownDegrees * 0.15) << "reducer " << c.reducer;
    // At rest it stays put and reports the rest only once.
    const float resting = wheel.angle;
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(wheel.Tick());
    EXPECT_EQ(wheel.angle, resting);
  }
}

// ---- a location with a wheel ---------------------------------------------------------------

// Stands in for the ads: the test decides how each video ends.
class FakeAds : public engine::Component, public game::AdsOperations {
 public:
  bool loaded = true;
  std::function<void()> completed, closed;
  int shows = 0;
  bool Loaded(AdType) const override { return loaded; }
  void Show(AdType, std::function<void()> onCompleted, std::function<void()> onClosed) override {
    ++shows;
    completed = std::move(onCompleted);
    closed = std::move(onClosed);
  }
};

class FakeTimeTravel : public engine::Component, public game::TimeTravelOperations {
 public:
  std::vector<int32_t> boosts;
  void TimeBoostSimple(int32_t seconds) override { boosts.push_back(seconds); }
};

class FakeTasks : public engine::Component, public game::RewardedTasks, public game::AnalyticsEvents {
 public:
  std::vector<bool> adTasks;
  std::vector<std::string> events;
  void UpdateAdTask(bool withReward) override { adTasks.push_back(withReward); }
  void SimpleRewardByAd() override {}
  void SetCurrentTask(int32_t) override {}
  void DesignEvent(std::string_view name) override { events.emplace_back(name); }
};

test::json Sector(const std::string& id, int kind, int count, float size = 1.0f) {
  return {{"id", id},
          {"components", {{{"type", "SpinnerRewardHandler"}, {"icon", "gift"}, {"_typeID", kind},
                           {"_rewardCount", count}, {"_size", size}}}}};
}

// A location (index 2, so every key shows its suffix) with a four-sector wheel: 10 diamonds,
// 30 minutes of time travel, 2 free spins, 3 tickets, clockwise from the top.
class SpinnerTest : public ::testing::Test {
 protected:
  void Start(std::unique_ptr<engine::PreferenceStore> store = nullptr,
             TimeManager::TimePoint device = At(kTen)) {
    world = std::make_unique<test::EconomyWorld>(std::move(store));
    device_ = device;
    world->world.GetClock().SetWallClock([this] { return device_; });
    game::RegisterSpinnerComponents(*world->world.FindService<engine::ComponentRegistry>());
    test::json objects = {
        test::Controller({{"currentLevelIndex", 2}}),
        {{"id", "hud"}, {"components", {{{"type", "RecordingHud"}}}}},
        {{"id", "wheel"},
         {"children", {Sector("diamonds", 1, 10), Sector("time", 0, 30), Sector("spins", 2, 2), Sector("tickets", 3, 3)}}},
        {{"id", "spinner"}, {"components", {{{"type", "SpinnerController"}, {"_spinnerTransform", "wheel"}}}}},
    };
    ASSERT_TRUE(world->Load(objects.dump()));
    spinner = world->Get<SpinnerController>("spinner");
    ASSERT_NE(spinner, nullptr);
    ads = world->Object("spinner")->AddComponent<FakeAds>();
    travel = world->Object("wheel")->AddComponent<FakeTimeTravel>();
    tasks = world->Object("spinner")->AddComponent<FakeTasks>();
    spinner->SeedSlowDown(7);
  }

  // Frames until the wheel rests and its reward is paid (bounded: a spin takes under 8 s).
  void RunSpinToTheEnd() {
    for (int frame = 0; frame < 60 * 10 && (spinner->IsSpinning() || spinner->RewardPending()); ++frame)
      world->world.Step(1.0 / 60.0);
    ASSERT_FALSE(spinner->IsSpinning());
    ASSERT_FALSE(spinner->RewardPending());
  }

  engine::PreferenceStore& Store() { return world->Store(); }
  int64_t Counter(const char* kind) { return game::EventCounters::Of(world->world).Get(kind); }
  void SetDevice(TimeManager::TimePoint device) { device_ = device; }

  std::unique_ptr<test::EconomyWorld> world;
  SpinnerController* spinner = nullptr;
  FakeAds* ads = nullptr;
  FakeTimeTravel* travel = nullptr;
  FakeTasks* tasks = nullptr;
  TimeManager::TimePoint device_;
};

TEST_F(SpinnerTest, TheFirstSpinPaysTheSectorTheWheelRestsOn) {
  Start();
  spinner->SetNewSpins(1);
  EXPECT_EQ(spinner->CurrentReward(), nullptr);
  spinner->GetFreeSpin();
  EXPECT_TRUE(spinner->IsSpinning());
  EXPECT_EQ(Counter("spins"), 1);
  RunSpinToTheEnd();
  SpinnerRewardHandler* won = spinner->CurrentReward();
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won, spinner->SectorUnderPointerNow());
  EXPECT_EQ(Counter("spinRewards"), 1);
  auto* wallet = world->Wallet();
  switch (won->_typeID) {
    case SpinnerRewardHandler::Diamonds: EXPECT_EQ(wallet->playerDiamonds(), 10); break;
    case SpinnerRewardHandler::TimeTravel: EXPECT_EQ(travel->boosts, std::vector<int32_t>{1800}); break;
    case SpinnerRewardHandler::Spins: EXPECT_EQ(spinner->_freeSpinsCount, 2); break;
    case SpinnerRewardHandler::Tickets: EXPECT_EQ(wallet->GetCurrentTickets(), 3); break;
    default: ADD_FAILURE() << "unexpected kind " << won->_typeID;
  }
}

TEST_F(SpinnerTest, EachSectorKindPaysThroughItsOwnReceiver) {
  Start();
  auto* wallet = world->Wallet();
  auto reward = [&](const char* name) { return world->Get<SpinnerRewardHandler>(name); };
  EXPECT_TRUE(reward("diamonds")->GetReward(*spinner));
  EXPECT_EQ(wallet->playerDiamonds(), 10);
  EXPECT_TRUE(reward("time")->GetReward(*spinner));
  EXPECT_EQ(travel->boosts, std::vector<int32_t>{1800});  // 30 minutes
  EXPECT_TRUE(reward("spins")->GetReward(*spinner));
  EXPECT_EQ(spinner->_freeSpinsCount, 2);
  EXPECT_EQ(Store().GetInt("free_spins_count2"), 2);
  EXPECT_TRUE(reward("tickets")->GetReward(*spinner));
  EXPECT_EQ(wallet->GetCurrentTickets(), 3);

  // Without time travel in the location the time reward is skipped, and an unknown kind pays
  // nothing; neither touches the wallet.
  world->world.Destroy(travel);
  world->world.Step(0.0);
  engine::LogCapture log;
  EXPECT_FALSE(reward("time")->GetReward(*spinner));
  reward("tickets")->_typeID = 9;
  EXPECT_FALSE(reward("tickets")->GetReward(*spinner));
  EXPECT_TRUE(log.Contains("unknown reward kind 9"));
  EXPECT_EQ(wallet->playerDiamonds(), 10);
  EXPECT_EQ(wallet->GetCurrentTickets(), 3);
}

TEST_F(SpinnerTest, FreeSpinsGoFirstAndNeedNoVideo) {
  Start();
  spinner->SetNewSpins(2);
  spinner->GetFreeSpin();
  EXPECT_EQ(ads->shows, 0);
  EXPECT_EQ(spinner->_freeSpinsCount, 1);
  EXPECT_EQ(spinner->_spinsCount, 5);
  // A press while the wheel turns or the reward is on its way does nothing.
  spinner->GetFreeSpin();
  world->Run(3.0);
  spinner->GetFreeSpin();
  EXPECT_EQ(spinner->_freeSpinsCount, 1);
  EXPECT_EQ(Counter("spins"), 1);
  RunSpinToTheEnd();
  EXPECT_EQ(Store().GetInt("spins_count2"), 5);

  // Bad grants are refused.
  engine::LogCapture log;
  const int32_t before = spinner->_freeSpinsCount;
  spinner->SetNewSpins(0);
  spinner->AddFreeSpins(-3);
  EXPECT_EQ(spinner->_freeSpinsCount, before);
  EXPECT_TRUE(log.Contains("free spins can't be added"));
}

TEST_F(SpinnerTest, AnAdSpinIsSpentOnlyWhenItsVideoIsWatchedToTheEnd) {
  Start();
  auto* game = world->Game();
  spinner->GetFreeSpin();
  ASSERT_EQ(ads->shows, 1);
  EXPECT_TRUE(game->isAdWatching);
  EXPECT_TRUE(spinner->AdPending());
  spinner->GetFreeSpin();  // a second press while the video shows asks for nothing more
  EXPECT_EQ(ads->shows, 1);

  // Closed early: the spin stays, the wheel doesn't turn.
  ads->closed();
  EXPECT_FALSE(game->isAdWatching);
  EXPECT_EQ(spinner->_spinsCount, 5);
  EXPECT_FALSE(spinner->IsSpinning());
  EXPECT_TRUE(tasks->adTasks.empty());
  world->world.Step(1.0 / 60.0);
  EXPECT_EQ(Store().GetInt("spins_count2", 5), 5);

  // Watched to the end: the spin is used, the wheel turns, the tasks and analytics hear it.
  spinner->GetFreeSpin();
  ASSERT_EQ(ads->shows, 2);
  ads->completed();
  EXPECT_FALSE(game->isAdWatching);
  EXPECT_EQ(spinner->_spinsCount, 4);
  EXPECT_TRUE(spinner->IsSpinning());
  EXPECT_EQ(tasks->adTasks, std::vector<bool>{true});
  EXPECT_EQ(tasks->events, std::vector<std::string>{"ad_spine1"});
  RunSpinToTheEnd();

  // A no-ad ticket stands in for the video.
  world->Wallet()->UpdateNoAdTickets(1);
  spinner->GetFreeSpin();
  EXPECT_EQ(ads->shows, 2);
  EXPECT_EQ(world->Wallet()->noAdTicketsCount(), 0);
  EXPECT_EQ(spinner->_spinsCount, 3);
  EXPECT_TRUE(tasks->adTasks.size() == 1);  // no video, no ad task
  RunSpinToTheEnd();

  // No video to be had: nothing is spent, the controller isn't left waiting.
  ads->loaded = false;
  spinner->GetFreeSpin();
  EXPECT_EQ(ads->shows, 2);
  EXPECT_FALSE(game->isAdWatching);
  EXPECT_EQ(spinner->_spinsCount, 3);
}

TEST_F(SpinnerTest, ASpinCutShortByQuittingComesBackAsAFreeSpin) {
  struct Case {
    const char* name;
    double secondsIntoTheSpin;
    bool givenBack;
  };
  const Case cases[] = {
      {"the wheel turns", 1.0, true},
      {"the wheel rests, the reward window is up", 0.0, true},  // run to the rest below
      {"the sector has paid", 9.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    spinner->SetNewSpins(1);
    spinner->GetFreeSpin();
    if (c.secondsIntoTheSpin > 0.0) {
      world->Run(c.secondsIntoTheSpin);
    } else {
      for (int frame = 0; frame < 600 && spinner->IsSpinning(); ++frame) world->world.Step(1.0 / 60.0);
      world->Run(1.0);
      ASSERT_TRUE(spinner->RewardPending());
    }
    const int32_t free = spinner->_freeSpinsCount;
    const int64_t paid = Counter("spinRewards");
    world->world.NotifyQuit();
    EXPECT_EQ(spinner->_freeSpinsCount, free + (c.givenBack ? 1 : 0));
    EXPECT_EQ(Store().GetInt("free_spins_count2", -1), spinner->_freeSpinsCount);
    EXPECT_EQ(Counter("spinRewards"), paid) << "quitting pays nothing";
    EXPECT_FALSE(spinner->RewardPending());
  }
}

// Uses up the five ad spins through videos watched to the end.
void UseAllAdSpins(SpinnerController& spinner, FakeAds& ads, const std::function<void()>& runSpin) {
  for (int i = 0; i < 5; ++i) {
    spinner.GetFreeSpin();
    ASSERT_TRUE(ads.completed);
    auto completed = std::move(ads.completed);
    ads.completed = nullptr;
    completed();
    runSpin();
  }
}

TEST_F(SpinnerTest, RefillKeyIsWrittenOnlyWhenItChanges) {
  auto recording = std::make_unique<game::testing::RecordingStore>();
  game::testing::RecordingStore* store = recording.get();
  Start(std::move(recording));
  auto writesOf = [&](const std::string& key) {
    return std::count(store->writes.begin(), store->writes.end(), key);
  };
  world->Run(5.0);
  EXPECT_EQ(writesOf("lastSession_spiner2"), 0) << "spins remain: nothing to write";

  UseAllAdSpins(*spinner, *ads, [this] { RunSpinToTheEnd(); });
  ASSERT_EQ(spinner->_spinsCount, 0);
  world->Run(1.0);
  const auto started = TimeManager::ReadSavedTime(*store, "lastSession_spiner2");
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(store->GetString("lastSession_spiner2", ""), TimeManager::FormatUtc(*started));
  world->Run(10.0);
  EXPECT_EQ(writesOf("lastSession_spiner2"), 1);
  const auto spinWrites = writesOf("spins_count2");

  // Five hours later the five spins are back and the key is emptied, once.
  world->world.Step(5 * 3600.0);
  world->Run(1.0);
  EXPECT_EQ(spinner->_spinsCount, 5);
  EXPECT_EQ(store->GetString("lastSession_spiner2", "absent"), "");
  world->Run(10.0);
  EXPECT_EQ(writesOf("lastSession_spiner2"), 2);
  EXPECT_EQ(writesOf("spins_count2"), spinWrites + 1);
}

class FakeReminders : public engine::Component, public game::NotificationScheduler {
 public:
  std::vector<int32_t> delays;
  void AddNotification(std::string_view, int32_t delay, game::TimeDelayType type) override {
    delays.push_back(delay * static_cast<int32_t>(type));
  }
};

TEST_F(SpinnerTest, SpinsRunOutAtTenAndComeBackAtFifteen) {
  auto store = engine::MakeMemoryPreferenceStore();
  store->SetInt("spins_count2", 0);
  Start(std::move(store), At(kTen));
  auto* reminders = world->Object("wheel")->AddComponent<FakeReminders>();
  world->world.Step(0.0);
  EXPECT_EQ(Store().GetString("lastSession_spiner2", ""), "2026-12-25T10:00:00Z");
  EXPECT_FALSE(spinner->CanSpinNow());

  // Two hours later the player leaves: the reminder is for 15:00.
  world->world.Step(2 * 3600.0);
  world->world.NotifyFocus(false);
  EXPECT_EQ(reminders->delays, std::vector<int32_t>{3 * 3600});

  world->world.Step(3 * 3600.0 - 1.0);
  EXPECT_EQ(spinner->_spinsCount, 0);
  EXPECT_EQ(spinner->RefillRemainingSeconds(), 1);
  world->world.Step(1.0);
  EXPECT_EQ(spinner->_spinsCount, 5);
  EXPECT_EQ(spinner->RefillRemainingSeconds(), 0);
  EXPECT_TRUE(spinner->CanSpinNow());
}

// A location opened again with a saved wait: the start as it was saved, and the device clock.
TEST_F(SpinnerTest, ASavedWaitIsReadSafely) {
  struct Case {
    const char* name;
    std::string savedStart;       // "lastSession_spiner2"
    TimeManager::TimePoint now;   // the device clock at the start
    int32_t spinsAfter;           // ad spins after the first frame
    int64_t remaining;            // seconds left of the wait after the first frame
    const char* logged;           // a fragment of the log line, or null
  };
  const std::string ten = TimeManager::FormatUtc(At(kTen));
  const Case cases[] = {
      {"two hours into the wait", ten, At(kTen) + 2h, 0, 18000 - 7200, nullptr},
      {"the wait is over while away", ten, At(kTen) + 5h, 5, 0, nullptr},
      {"ten years away: one refill", ten, At(kTen) + 24h * 3653, 5, 0, nullptr},
      {"the clock put back a day", ten, At(kTen) - 24h, 0, 18000, "after now"},
      {"a start in a local format", "25.12.2026 10:00:00", At(kTen), 0, 18000, "25.12.2026 10:00:00"},
      {"a start of garbage", "soon", At(kTen) + 6h, 0, 18000, "soon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = engine::MakeMemoryPreferenceStore();
    store->SetInt("spins_count2", 0);
    store->SetInt("free_spins_count2", 0);
    store->SetString("lastSession_spiner2", c.savedStart);
    engine::LogCapture log;
    Start(std::move(store), c.now);
    world->world.Step(1.0 / 60.0);
    EXPECT_EQ(spinner->_spinsCount, c.spinsAfter);
    EXPECT_EQ(spinner->RefillRemainingSeconds(), c.remaining);
    if (c.logged) EXPECT_TRUE(log.Contains(c.logged));
    // Whatever was read, the wait that runs now is saved in the one invariant form.
    const std::string saved = Store().GetString("lastSession_spiner2");
    if (c.spinsAfter == 0) {
      EXPECT_TRUE(TimeManager::ParseUtc(saved).has_value()) << saved;
    } else {
      EXPECT_EQ(saved, "");
    }
    // And it never adds up: more frames, no second refill.
    world->Run(2.0);
    EXPECT_EQ(spinner->_spinsCount, c.spinsAfter);
  }
}

TEST_F(SpinnerTest, FreeSpinsTurnTheWheelWhileAdSpinsWaitForTheirRefill) {
  auto store = engine::MakeMemoryPreferenceStore();
  store->SetInt("spins_count2", 0);
  store->SetInt("free_spins_count2", 2);
  Start(std::move(store));
  world->world.Step(1.0 / 60.0);
  EXPECT_EQ(spinner->RefillRemainingSeconds(), 18000);  // the countdown runs
  EXPECT_TRUE(spinner->CanSpinNow());
  spinner->GetFreeSpin();
  EXPECT_EQ(ads->shows, 0);
  EXPECT_EQ(spinner->_freeSpinsCount, 1);
  RunSpinToTheEnd();
}

}  // namespace
