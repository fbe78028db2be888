// The one clock: its text forms, saved timers and how it holds against a moving device clock.
#include "game/features/clock/time_manager.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"

using namespace std::chrono_literals;
using game::TimeManager;

namespace {

TimeManager::TimePoint At(int64_t seconds) { return TimeManager::TimePoint(std::chrono::seconds(seconds)); }

}  // namespace

TEST(TimeManagerText, FormatsAndReadsBackTheInvariantForm) {
  struct Case {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // a leap day of a century year
      {1798164000, "2026-12-25T02:00:00Z"},
      {4102444799, "2099-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeManager::FormatUtc(At(c.seconds)), c.text);
    ASSERT_TRUE(TimeManager::ParseUtc(c.text)) << c.text;
    EXPECT_EQ(*TimeManager::ParseUtc(c.text), At(c.seconds)) << c.text;
  }
}

TEST(TimeManagerText, RefusesAnyOtherForm) {
  for (const char* text : {"", "12/25/2026 02:00:00", "2026-12-25 02:00:00", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
                           "2026-12-25T24:00:00Z", "2026-12-25T02:00:00", "2026-12-25T02:00:00Z trailing"})
    EXPECT_FALSE(TimeManager::ParseUtc(text)) << text;
}

TEST(TimeManagerText, ReadsTheNetworkAnswersDateAndTime) {
  EXPECT_EQ(TimeManager::ParseDateTime("2026-12-25T02:00:00.123456+00:00"), At(1798164000));
  EXPECT_EQ(TimeManager::ParseDateTime("2026-12-25 02:00:00"), At(1798164000));
  EXPECT_FALSE(TimeManager::ParseDateTime("garbage"));
  EXPECT_FALSE(TimeManager::ParseDateTime("x2026-12-25T02:00:00"));  // the date must lead
  EXPECT_FALSE(TimeManager::ParseDateTime("2026-12-25"));
}

TEST(TimeManagerSaved, AnUnreadableTimeIsLoggedAndReadsAsAbsent) {
  std::unique_ptr<engine::PreferenceStore> owned = engine::MakeMemoryPreferenceStore();
  engine::PreferenceStore& store = *owned;
  EXPECT_FALSE(TimeManager::ReadSavedTime(store, "t"));
  store.SetString("t", "");
  EXPECT_FALSE(TimeManager::ReadSavedTime(store, "t"));
  TimeManager::WriteSavedTime(store, "t", At(1798164000));
  EXPECT_EQ(TimeManager::ReadSavedTime(store, "t"), At(1798164000));
  store.SetString("t", "25.12.2026 03:00:00");
  engine::LogCapture capture;
  EXPECT_FALSE(TimeManager::ReadSavedTime(store, "t"));
  EXPECT_TRUE(capture.Contains("25.12.2026 03:00:00"));
}

TEST(TimeManagerClock, RunsOnRealTimeAndNeverGoesBack) {
  engine::World world;
  TimeManager::TimePoint device = At(1798164000);
  world.GetClock().SetWallClock([&device] { return device; });
  TimeManager& clock = TimeManager::Of(world);
  EXPECT_EQ(&clock, &TimeManager::Of(world));
  EXPECT_EQ(clock.GetCurrentDateTime(), device);

  world.Step(10.0);
  device += 24h * 3650;  // the device clock jumps while the game runs: nothing extra
  EXPECT_EQ(clock.GetCurrentDateTime(), At(1798164010));

  device = At(1798164000) - 24h;  // moved back, then the app comes to the front
  world.NotifyFocus(true);
  EXPECT_EQ(clock.GetCurrentDateTime(), At(1798164010));  // held, not earlier
  world.Step(5.0);
  EXPECT_EQ(clock.GetCurrentDateTime(), At(1798164010));  // still below what was given out

  device = At(1798164000) + 2h;  // back after two hours away
  world.NotifyFocus(true);
  EXPECT_EQ(clock.GetCurrentDateTime(), device);
}

TEST(TimeManagerClock, ANetworkTimeRulesFromItsArrival) {
  engine::World world;
  TimeManager::TimePoint device = At(1798164000);
  world.GetClock().SetWallClock([&device] { return device; });
  TimeManager& clock = TimeManager::Of(world);
  world.Step(3.0);  // the answer comes three seconds into the run: no latency is added
  clock.SetNetworkTime(At(1798167600));
  EXPECT_TRUE(clock.IsTimeLoaded());
  EXPECT_EQ(clock.GetCurrentDateTime(), At(1798167600));
  world.Step(2.0);
  EXPECT_EQ(clock.GetCurrentDateTime(), At(1798167602));
  device += 1h;  // away an hour: the device clock is read through the measured offset
  world.NotifyFocus(true);
  EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(clock.GetCurrentDateTime()), At(1798167600 + 3600));
}
