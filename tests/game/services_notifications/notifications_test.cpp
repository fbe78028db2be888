// The reminders: what leaving and coming back schedule and clear, the player's switch, the
// features' own reminders through NotificationScheduler, the schedule kept across a restart,
// and the reminders that fall due while the game is in the background going to the notifier.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/notifier.h"
#include "engine/prefs/preference_store.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/services/notifications/notifications.h"
#include "game/services/notifications/notifications_controller.h"
#include "tests/support/forwarding_store.h"

namespace {

using namespace std::chrono_literals;
using game::Notifications;
using game::NotificationsController;
using game::TimeDelayType;

constexpr int64_t kStart = 1798167600;  // 2026-12-25T03:00:00Z

// Each test builds one or more Runs on a shared store. Destroying a Run and reading the store
// again plays the part of closing and restarting the game.
class Reminders : public ::testing::Test {
 protected:
  Reminders() { engine::Log::SetStandardErrorEnabled(false); }

  // A location's controller on `store`, its notifier recording, the clock at kStart + offset.
  struct Run {
    explicit Run(std::shared_ptr<engine::PreferenceStore> store, int64_t* now,
                 TimeDelayType unit = TimeDelayType::Days, int delay = 1) {
      // The clock reads the fixture's value through the pointer. The tests leave that value alone
      // and let time pass by stepping the world.
      world.GetClock().SetWallClock([now] { return std::chrono::system_clock::time_point(std::chrono::seconds(*now)); });
      // The world owns just the forwarding wrapper; the store behind it is shared and outlives the
      // world. Clock and store are both in place before the first Notifications::Of below.
      world.SetService<engine::PreferenceStore>(std::make_unique<support::ForwardingStore>(std::move(store)));
      auto recording = std::make_unique<engine::RecordingNotifier>();
      notifier = recording.get();
      Notifications::Of(world).SetNotifier(std::move(recording));
      engine::SceneObject* object = world.CreateObject("NotificationsController");
      // Inactive until the unit and the delay are written, so the controller starts with the
      // values of the case.
      object->SetActive(false);
      controller = object->AddComponent<NotificationsController>();
      controller->_timeDelayType = unit;
      controller->_delay = delay;
      object->SetActive(true);
      // This step starts the controller, and starting clears a schedule left in the store, just as
      // coming back does.
      world.Step(1.0 / 60);
    }
    const std::vector<Notifications::Entry>& Scheduled() { return Notifications::Of(world).Scheduled(); }

    engine::World world;
    NotificationsController* controller = nullptr;
    engine::RecordingNotifier* notifier = nullptr;
  };

  int64_t now = kStart;
  std::shared_ptr<engine::PreferenceStore> store = engine::MakeMemoryPreferenceStore();
};

TEST_F(Reminders, LeavingSchedulesAMonthOfDailyRemindersAndComingBackClearsThem) {
  Run run(store, &now);
  EXPECT_TRUE(Notifications::Of(run.world).Launched());
  run.world.NotifyFocus(false);
  // The second report must not add another thirty reminders.
  run.world.NotifyFocus(false);  // the window and the app may both report it
  ASSERT_EQ(run.Scheduled().size(), 30u);
  // The first reminder is one whole delay after leaving, not at the moment of leaving: index 0 is
  // a day after kStart, index 29 thirty days after it.
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(run.Scheduled()[i].fireAt, kStart + static_cast<int64_t>(i + 1) * 86400);
  EXPECT_EQ(run.Scheduled()[0].title, "Island");
  EXPECT_EQ(game::EventCounters::Of(run.world).Get("notificationsScheduled"), 30);
  run.world.NotifyFocus(true);
  EXPECT_TRUE(run.Scheduled().empty()) << "leaving and coming back at once leaves nothing scheduled";
  // The saved copy has to be emptied too, or the next run would read the cleared reminders back.
  EXPECT_EQ(store->GetString(Notifications::ScheduleKey), "[]");
}

// The spacing is the delay times the unit in seconds: 2 hours give 2 * 3600 = 7200, 30 minutes
// give 1800, and one week gives 604800.
TEST_F(Reminders, TheAuthoredUnitAndDelaySpaceTheReminders) {
  const struct {
    TimeDelayType unit;
    int delay;
    int64_t step;
  } cases[] = {{TimeDelayType::Hours, 2, 7200}, {TimeDelayType::Minuts, 30, 1800}, {TimeDelayType::Weeks, 1, 604800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // A fresh store for each case, so nothing saved by the one before can be counted.
    Run run(engine::MakeMemoryPreferenceStore(), &now, c.unit, c.delay);
    run.world.NotifyFocus(false);
    ASSERT_EQ(run.Scheduled().size(), 30u);
    EXPECT_EQ(run.Scheduled()[0].fireAt, kStart + c.step);
    EXPECT_EQ(run.Scheduled()[29].fireAt, kStart + 30 * c.step);
  }
}

TEST_F(Reminders, SwitchedOffNothingIsScheduledOrLoggedAndSwitchingOffClears) {
  // Written before the Run is built, so the controller finds the switch off when it starts.
  store->SetInt("uq.settings.push", 0);
  {
    Run run(store, &now);
    engine::LogCapture capture;
    run.world.NotifyFocus(false);
    // Goes through the interface other features use, which must respect the switch as the
    // controller's own reminders do.
    game::FindFeature<game::NotificationScheduler>(run.world)->AddNotification("Your free spin is ready!", 60,
                                                                               TimeDelayType::Seconds);
    EXPECT_TRUE(run.Scheduled().empty());
    EXPECT_FALSE(capture.Contains("Added notification"));
  }
  store->SetInt("uq.settings.push", 1);
  Run run(store, &now);
  run.controller->AddNotification("Your daily reward is waiting!", 600, TimeDelayType::Seconds);
  ASSERT_EQ(run.Scheduled().size(), 1u);
  // Switching off removes what is already scheduled, and the call after it adds nothing.
  run.controller->ChangeState(false);
  EXPECT_TRUE(run.Scheduled().empty());
  run.controller->AddNotification("Your daily reward is waiting!", 600, TimeDelayType::Seconds);
  EXPECT_TRUE(run.Scheduled().empty());
  run.controller->ChangeState(true);
  run.controller->AddNotification("Your daily reward is waiting!", 600, TimeDelayType::Seconds);
  // One and not two: switching on again doesn't bring back the reminder that was cleared or the
  // one refused while off.
  EXPECT_EQ(run.Scheduled().size(), 1u);
}

TEST_F(Reminders, AFeaturesReminderIsLoggedWithItsDelayAndKeptAcrossARestart) {
  {
    Run run(store, &now);
    engine::LogCapture capture;
    game::NotificationScheduler* scheduler = game::FindFeature<game::NotificationScheduler>(run.world);
    ASSERT_EQ(scheduler, run.controller);
    scheduler->AddNotification("Your storage is full. Come and collect your coins!", 7200, TimeDelayType::Seconds);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Added notification: 7200"));
  }
  // The run ended in the background: the next one reads the schedule it left (and the
  // location's start then clears it, as coming back does).
  engine::World next;
  next.SetService<engine::PreferenceStore>(std::make_unique<support::ForwardingStore>(store));
  next.GetClock().SetWallClock([this] { return std::chrono::system_clock::time_point(std::chrono::seconds(now)); });
  const Notifications& kept = Notifications::Of(next);
  ASSERT_EQ(kept.Scheduled().size(), 1u);
  // The due time is kept as an absolute time, so the restart doesn't begin the two hours again.
  EXPECT_EQ(kept.Scheduled()[0].fireAt, kStart + 7200);
  EXPECT_EQ(kept.Scheduled()[0].text, "Your storage is full. Come and collect your coins!");
}

TEST_F(Reminders, RemindersDueWhileInTheBackgroundGoToTheNotifierOnce) {
  Run run(store, &now);
  run.controller->AddNotification("Your free spin is ready!", 90, TimeDelayType::Seconds);
  run.world.NotifyFocus(false);
  // The feature's own reminder and the thirty daily ones share one schedule.
  ASSERT_EQ(run.Scheduled().size(), 31u);
  // With the two seconds of frames that follow, 62 seconds have passed, which is short of the 90
  // of the first reminder.
  run.world.Step(60.0);
  for (int frame = 0; frame < 120; ++frame) run.world.Step(1.0 / 60);
  EXPECT_TRUE(run.notifier->shown.empty());
  // The total is now just over a day: 60 + 2 + 86400 seconds. That passes the 90 seconds and the
  // first daily reminder at 86400, while the second daily one is still a day off.
  run.world.Step(86400.0);  // a day in the background: the spin and the first daily reminder
  // Two seconds of ordinary frames after the long step, so the test doesn't depend on the due
  // reminders being handled within that one step.
  for (int frame = 0; frame < 120; ++frame) run.world.Step(1.0 / 60);
  ASSERT_EQ(run.notifier->shown.size(), 2u);
  // The earlier due time is shown first, though both came due during the same long step.
  EXPECT_EQ(run.notifier->shown[0].second, "Your free spin is ready!");
  EXPECT_EQ(run.Scheduled().size(), 29u);
  for (int frame = 0; frame < 120; ++frame) run.world.Step(1.0 / 60);
  EXPECT_EQ(run.notifier->shown.size(), 2u) << "a shown reminder is gone from the schedule";
  // In front, nothing is shown: the player sees the game.
  run.world.NotifyFocus(true);
  // Due after 10 seconds and passed by the 62 that follow, so the unchanged count shows that being
  // in front is what holds it back.
  run.controller->AddNotification("Your free spin is ready!", 10, TimeDelayType::Seconds);
  run.world.Step(60.0);
  for (int frame = 0; frame < 120; ++frame) run.world.Step(1.0 / 60);
  EXPECT_EQ(run.notifier->shown.size(), 2u);
}

// Show reports success and writes title and text as one line at Info level.
TEST(ReminderNotifier, TheLogNotifierWritesTheReminder) {
  engine::LogCapture capture;
  engine::LogNotifier notifier;
  EXPECT_TRUE(notifier.Show("Island", "Your island misses you!"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Island: Your island misses you!"));
}

}  // namespace
