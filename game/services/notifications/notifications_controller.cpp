// notifications_controller.cpp - when reminders are made and cleared.
#include "game/services/notifications/notifications_controller.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/services/localization/localization_manager.h"
#include "game/services/notifications/notifications.h"

namespace game {
namespace {

// Schedules a series of reminders when the game loses focus and clears them when it returns or
// starts. OnFocus draws the texts and passes them through AddNotification, which pushEnable can
// block, to the world's Notifications. While in the background, OnFrame polls that schedule about
// once a second so due reminders show. inBackground_ links the two: OnFocus sets it and OnFrame
// does nothing without it.
TimeDelayType DelayTypeOf(int seconds) {
  for (const TimeDelayType type : {TimeDelayType::Seconds, TimeDelayType::Minuts, TimeDelayType::Hours,
                                   TimeDelayType::Days, TimeDelayType::Weeks})
    if (static_cast<int>(type) == seconds) return type;
  engine::Log::Error(fmt::format("NotificationsController: \"_timeDelayType\" {} is no unit; days are used", seconds));
  return TimeDelayType::Days;
}

}  // namespace

NotificationsController* NotificationsController::Instance(engine::World& world) {
  return world.FindFirst<NotificationsController>(true);
}

void NotificationsController::Load(engine::Fields& f) {
  // The field holds the unit's numeric value, not a name or position; an absent field keeps the
  // current unit.
  _timeDelayType = DelayTypeOf(f.Int("_timeDelayType", static_cast<int>(_timeDelayType)));
  _delay = f.Int("_delay", _delay);
}

void NotificationsController::OnCreate() {
  // A missing key counts as enabled; any stored value other than 1 turns reminders off.
  pushEnable = UtilityHelper::SaveStore(GetWorld()).GetInt(PushKey, 1) == 1;
}

void NotificationsController::OnStart() {
  LaunchNotifications();
  CancelNotifications();
}

void NotificationsController::LaunchNotifications() { Notifications::Of(GetWorld()).Launch(); }

void NotificationsController::CancelNotifications() { Notifications::Of(GetWorld()).CancelAll(); }

void NotificationsController::AddNotification(std::string_view message, int32_t delay, TimeDelayType timeType) {
  if (!pushEnable) return;
  Notifications::Of(GetWorld()).Add(message, delay, timeType);
  EventCounters::Of(GetWorld()).Add("notificationsScheduled");
  engine::Log::Info(fmt::format("Added notification: {}", delay));
}

void NotificationsController::ChangeState(bool enable) {
  pushEnable = enable;
  // Turning reminders off drops those already scheduled. Turning them on adds none until the next
  // loss of focus.
  if (!enable) CancelNotifications();
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Selection");
}

void NotificationsController::OnFocus(bool focused) {
  if (focused) {
    inBackground_ = false;
    CancelNotifications();
    return;
  }
  // A second focus loss without a return (the window, then the app) schedules nothing twice.
  if (inBackground_) return;
  inBackground_ = true;
  nextDueCheck_ = GetWorld().GetClock().RealTime() + 1.0;
  // Tested after inBackground_ is set, so the focus state stays right while reminders are off.
  if (!pushEnable) return;
  LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  for (int i = 1; i <= kDailyReminders; ++i) {
    // Each draw is independent, so one text may come up several times in a series.
    const int which = engine::Random::Default().Range(0, kSimpleTexts);
    // The delay grows with i: with _delay 2 and days as the unit, reminders fall 2, 4, 6 and so on
    // days from now.
    AddNotification(texts.Localize(fmt::format("Notification.Simple{}", which)), i * _delay, _timeDelayType);
  }
}

void NotificationsController::OnFrame() {
  if (!inBackground_) return;
  const double now = GetWorld().GetClock().RealTime();
  if (now < nextDueCheck_) return;
  // Counted from now rather than from the planned time, so a long stall leads to one check instead
  // of a burst of catch-up checks.
  nextDueCheck_ = now + 1.0;
  Notifications::Of(GetWorld()).ShowDue();
}

}  // namespace game
