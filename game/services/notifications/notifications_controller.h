// notifications_controller.h - the game's reminders: cleared when the player comes back, a
// month of daily ones when the player leaves, and the features' own (offline earnings, the
// next daily reward, the next free spin) through NotificationScheduler.
//
//   if (auto* reminders = FindFeature<NotificationScheduler>(world))
//     reminders->AddNotification(text, seconds, TimeDelayType::Seconds);
//
// One per location scene. The player's switch is "uq.settings.push" (1 by default), read at
// creation; the settings call ChangeState when it changes. While the game is in the background
// the schedule's due reminders are shown through the notifier once a second.
//
// Authored fields: "_timeDelayType" (the unit in seconds, 86400: days), "_delay" (units
// between two of the daily reminders, 1).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/object/component.h"
#include "game/core/feature_operations.h"

namespace game {

class NotificationsController final : public engine::Component, public NotificationScheduler {
 public:
  static constexpr std::string_view PushKey = "uq.settings.push";
  static constexpr int kDailyReminders = 30;
  static constexpr int kSimpleTexts = 5;  // "Notification.Simple0" .. 4

  bool pushEnable = true;
  TimeDelayType _timeDelayType = TimeDelayType::Days;
  int32_t _delay = 1;

  static NotificationsController* Instance(engine::World& world);

  // ---- NotificationScheduler ----
  void AddNotification(std::string_view message, int32_t delay, TimeDelayType timeType) override;
  void ChangeState(bool enable) override;

  void LaunchNotifications();
  void CancelNotifications();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnFocus(bool focused) override;

 private:
  bool inBackground_ = false;
  double nextDueCheck_ = 0.0;
};

}  // namespace game
