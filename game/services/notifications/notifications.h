// notifications.h - the world's local reminders: the schedule, kept in the save store, and the
// notifier that shows what falls due.
//
//   Notifications& notifications = Notifications::Of(world);
//   notifications.Launch();                                      // the one channel
//   notifications.Add("Your daily reward is waiting!", 6, TimeDelayType::Hours);
//   notifications.CancelAll();
//   notifications.ShowDue();   // while the game is in the background: what is due now shows
//
// A phone shows the schedule while the game is closed. Here the schedule is kept under
// "notifications.schedule" (JSON, written only when it changes) so that a run that ends keeps
// it, and whatever falls due while the game runs in the background goes through the platform's
// notifier (engine/platform/notifier.h): the desktop's notification service, or the log. Fire
// times come from the game's clock (TimeManager), never the device's own.
//
// Each entry: title (the product name, "productName" of content/settings/notifications.json),
// text, fire time. The channel: "Default Channel", importance 4, "Generic notifications".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/notifier.h"
#include "game/core/feature_operations.h"

namespace engine {
class World;
}

namespace game {

class Notifications {
 public:
  static constexpr std::string_view ScheduleKey = "notifications.schedule";
  static constexpr std::string_view ChannelName = "Default Channel";
  static constexpr int ChannelImportance = 4;
  static constexpr std::string_view ChannelDescription = "Generic notifications";
  // A phone keeps a bounded list too; more than this and the latest are dropped (logged once).
  static constexpr size_t kMaxScheduled = 64;

  struct Entry {
    int64_t fireAt = 0;  // UTC seconds
    std::string title;
    std::string text;
  };

  // The world's, made on first use (with the platform's notifier).
  static Notifications& Of(engine::World& world);
  explicit Notifications(engine::World& world);

  // Always false: nothing in the game asks.
  static bool CanUseNotifications() { return false; }

  void Launch();
  bool Launched() const { return launched_; }
  void Add(std::string_view message, int32_t delay, TimeDelayType timeType);
  void CancelAll();
  // Shows and removes every entry due by the game's clock now.
  void ShowDue();

  const std::vector<Entry>& Scheduled() const { return entries_; }
  void SetNotifier(std::unique_ptr<engine::Notifier> notifier) { notifier_ = std::move(notifier); }
  void SetTitle(std::string title) { title_ = std::move(title); }

 private:
  int64_t Now() const;
  void Save();

  engine::World& world_;
  std::unique_ptr<engine::Notifier> notifier_;
  std::vector<Entry> entries_;
  std::string title_;
  bool launched_ = false;
  bool fullLogged_ = false;
};

}  // namespace game
