// notifications.cpp - the schedule and its notifier.
#include "game/services/notifications/notifications.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/services/service_endpoints.h"

namespace game {

// Keeps a list of timed reminders in memory and mirrors it as JSON in the save store. The
// constructor restores what an earlier run saved, Add and CancelAll change the list, and ShowDue
// hands the entries whose time has come to the notifier and drops them. Each change ends in Save,
// so the stored list follows entries_. Times are whole seconds of the game's clock, and nothing
// fires unless ShowDue is called.
Notifications& Notifications::Of(engine::World& world) {
  if (auto* notifications = world.FindService<Notifications>()) return *notifications;
  return *world.SetService(std::make_unique<Notifications>(world));
}

Notifications::Notifications(engine::World& world) : world_(world), notifier_(engine::MakePlatformNotifier()) {
  // Read before the restore loop, because saved items hold only time and text and take their title
  // from here.
  title_ = ServiceRecord::Read(world_, "notifications.json").Text("productName", "Island");
  // What a run that ended left scheduled.
  const nlohmann::json saved =
      nlohmann::json::parse(UtilityHelper::SaveStore(world_).GetString(ScheduleKey, "[]"), nullptr, false);
  if (!saved.is_array()) {
    engine::Log::Error(fmt::format("\"{}\" is not a list; the reminders start empty", ScheduleKey));
    return;
  }
  for (const nlohmann::json& item : saved) {
    if (!item.is_object() || !item.contains("at") || !item["at"].is_number_integer() || !item.contains("text") ||
        !item["text"].is_string())
      continue;
    entries_.push_back({item["at"].get<int64_t>(), title_, item["text"].get<std::string>()});
  }
}

int64_t Notifications::Now() const {
  const TimeManager::TimePoint now = TimeManager::Of(world_).GetCurrentDateTime();
  return std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
}

void Notifications::Launch() {
  if (launched_) return;
  launched_ = true;
  engine::Log::Info(fmt::format("Notification channel \"{}\" ({}, importance {})", ChannelName, ChannelDescription,
                                ChannelImportance));
}

void Notifications::Add(std::string_view message, int32_t delay, TimeDelayType timeType) {
  if (entries_.size() >= kMaxScheduled) {
    if (!fullLogged_) engine::Log::Error(fmt::format("{} reminders are scheduled; later ones are dropped", kMaxScheduled));
    fullLogged_ = true;
    return;
  }
  // The enum's value serves as the length of one unit in seconds: a value of 3600 and a delay of 6
  // give 21600. Widening both factors to 64 bits first prevents overflow, and a negative delay
  // counts as 0, due at once.
  const int64_t seconds = static_cast<int64_t>(std::max(0, delay)) * static_cast<int64_t>(timeType);
  entries_.push_back({Now() + seconds, title_, std::string(message)});
  Save();
}

void Notifications::CancelAll() {
  // Reset even when the list is empty, so the next time it fills up is logged again.
  fullLogged_ = false;
  if (entries_.empty()) return;
  entries_.clear();
  Save();
}

void Notifications::ShowDue() {
  if (entries_.empty()) return;
  const int64_t now = Now();
  const auto due = [now](const Entry& entry) { return entry.fireAt <= now; };
  // Leaves before anything is moved or saved when nothing is due, which is the usual case for a
  // repeated check.
  if (std::none_of(entries_.begin(), entries_.end(), due)) return;
  std::vector<Entry> keep;
  for (Entry& entry : entries_) {
    if (due(entry))
      notifier_->Show(entry.title, entry.text);
    else
      keep.push_back(std::move(entry));
  }
  entries_ = std::move(keep);
  Save();
}

void Notifications::Save() {
  nlohmann::json list = nlohmann::json::array();
  for (const Entry& entry : entries_) list.push_back({{"at", entry.fireAt}, {"text", entry.text}});
  // The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
  // throw.
  const std::string text = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  engine::PreferenceStore& store = UtilityHelper::SaveStore(world_);
  if (store.GetString(ScheduleKey) != text) store.SetString(ScheduleKey, text);
}

}  // namespace game
