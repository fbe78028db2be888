// daily_rewards_controller.cpp - the calendar check, claims, misses and the popup.
#include "game/features/daily_rewards/daily_rewards_controller.h"

#include <random>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/features/daily_rewards/daily_rewards_item_handler.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/timer_ui.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

// The first three are whole keys; "IsBonusTaked" and "NotTakedBonus" are prefixes that DayKey
// completes with a day counted from 0, as in "IsBonusTaked0". Players' saves hold these texts, so
// a changed spelling loses their progress.
constexpr std::string_view kDayOfBonus = "DayOfBonus";
constexpr std::string_view kDateOfLastPlayed = "DateOfLastPlayed";
constexpr std::string_view kTakedBonus = "TakedBonus";
constexpr std::string_view kIsBonusTaked = "IsBonusTaked";
constexpr std::string_view kNotTakedBonus = "NotTakedBonus";

// A day missed makes the next one due at once: the last claim is put this far back.
constexpr auto kDueAtOnce = DailyRewardsController::timeToReward + std::chrono::seconds(1);

}  // namespace

DailyRewardsController* DailyRewardsController::Instance() {
  static engine::SingleInstance<DailyRewardsController> instance;
  return instance.Get();
}

void DailyRewardsController::Load(engine::Fields& f) {
  _popupID = f.Int("_popupID", _popupID);
  _videoMultiplier = f.Int("_videoMultiplier", _videoMultiplier);
  f.Ref("_indicator", _indicator);
  f.Ref("_collectButton", _collectButton);
  f.Ref("_videoButton", _videoButton);
  f.Ref("_nextReward", _nextReward);
  f.RefList("_timers", _timers);
  f.RefList("_buttons", _buttons);
  f.RefList("_dailyRewardsItemHandlers", _dailyRewardsItemHandlers);
}

// A day of -1, the state before the first reward, gives null here, so callers that test the row
// also refuse when no day is current.
DailyRewardsItemHandler* DailyRewardsController::Row(int32_t day) const {
  if (day < 0 || day >= DayCount()) return nullptr;
  return _dailyRewardsItemHandlers[static_cast<size_t>(day)].Get();
}

std::string DailyRewardsController::DayKey(std::string_view prefix, int32_t day) {
  return fmt::format("{}{}", prefix, day);
}

void DailyRewardsController::OnCreate() {
  const auto bind = [this](const engine::Handle<engine::SceneObject>& object, auto call) {
    engine::SceneObject* o = object.Get();
    if (engine::Button* button = o ? o->GetComponent<engine::Button>() : nullptr)
      button->onClick.Subscribe(Lifetime(), call);
  };
  bind(_collectButton, [this] { CollectReward(); });
  bind(_videoButton, [this] { MultilipeRewardByAd(_videoMultiplier); });
}

void DailyRewardsController::OnStart() {
  _now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  for (int32_t day = 0; day < DayCount(); ++day)
    if (DailyRewardsItemHandler* row = Row(day)) row->ShowDay(day);
  LoadSaved();
  LayoutRows();
}

void DailyRewardsController::OnFocus(bool focused) {
  // Taken before the branch because ScheduleReminder measures the time left from _now.
  _now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  if (focused) {
    _reminderScheduled = false;
    LoadSaved();
  } else if (!_reminderScheduled) {
    // One reminder a leave: a repeated focus loss must not stack them up.
    _reminderScheduled = true;
    ScheduleReminder();
  }
}

void DailyRewardsController::LoadSaved() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // The saved day is the last one handled, claimed or missed; -1 means none yet.
  _currentReward = store.GetInt(kDayOfBonus, -1);
  // DayCount() itself passes: the next mark counts past it and CheckCalendar resets the calendar
  // without an error.
  if (_currentReward < -1 || _currentReward > DayCount()) {
    engine::Log::Error(fmt::format("Daily reward: saved day {} is outside the {} days; the calendar starts again",
                                   _currentReward, DayCount()));
    _currentReward = -1;
  }
  if (std::optional<TimePoint> saved = TimeManager::ReadSavedTime(store, kDateOfLastPlayed)) {
    _lastSession = *saved;
  } else {
    // First start, or a text that can't be read (logged by ReadSavedTime): the first day
    // comes 24 hours from now.
    engine::Log::Info("First Data Initialization");
    _lastSession = TimeManager::Of(GetWorld()).GetCurrentDateTime();
    TimeManager::WriteSavedTime(store, kDateOfLastPlayed, _lastSession);
  }
  if (engine::SceneObject* indicator = _indicator.Get()) indicator->SetActive(false);
  InitTimers();
}

std::chrono::system_clock::duration DailyRewardsController::Elapsed() const { return _now - _lastSession; }

void DailyRewardsController::OnFrame() {
  _now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  CheckCalendar();
  // Worked out after CheckCalendar, which may open a day, miss one or restart the time and so
  // change both operands.
  const bool due = Elapsed() > timeToReward && !_isRewardCollect;
  if (engine::SceneObject* indicator = _indicator.Get(); indicator && indicator->ActiveSelf() != due)
    indicator->SetActive(due);
}

// Runs every frame, so two flags make its steps happen once a day: _isRewadReady counts the day
// up, _isSecondTimeRewadReady opens the popup. A claim or a miss clears both for the next mark.
// With no days authored nothing happens, since every day number would be past the end.
void DailyRewardsController::CheckCalendar() {
  if (Elapsed() <= timeToReward || DayCount() == 0) return;
  if (!_isRewadReady) {
    _isRewardCollect = false;
    _isRewadReady = true;
    // Kept in memory only: the store gets the day when it is claimed or missed, so a restarted
    // game loads the last handled day and counts up to this one again.
    ++_currentReward;
    // After the last day the calendar starts over: with 7 days, a handled day 6 becomes 7 here,
    // and day 0 comes due one full wait later.
    if (_currentReward >= DayCount()) {
      ResetCalendar();
      return;
    }
  }
  if (_currentReward >= DayCount()) {
    ResetCalendar();
    return;
  }
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (store.GetInt(DayKey(kIsBonusTaked, _currentReward), 0) != 0) return;
  if (Elapsed() > timeToCollectReward) {
    MissDay();
  } else if (!_isSecondTimeRewadReady) {
    _isSecondTimeRewadReady = true;
    OpenPopup();
  }
}

void DailyRewardsController::OpenPopup() {
  // The layout comes first so the popup opens with its rows and buttons already set for the new
  // day.
  LayoutRows();
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(_popupID);
}

void DailyRewardsController::MissDay() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  store.SetInt(DayKey(kNotTakedBonus, _currentReward), 1);
  EventCounters::Of(GetWorld()).Add("dailyMissed");
  engine::Log::Info(fmt::format("Daily reward: day {} was not taken in time", _currentReward + 1));
  // The missed day counts as handled; the next one is due now, so however long the player
  // was away exactly one day is missed.
  store.SetInt(kDayOfBonus, _currentReward);
  // With both flags down, LayoutRows below draws this day as missed and hides the buttons, and the
  // next frame, already one second past the mark, counts the next day up.
  _isRewadReady = false;
  _isSecondTimeRewadReady = false;
  RestartTime(_now - kDueAtOnce);
  LayoutRows();
}

// Sets _isRewardCollect as well as the rows, so it decides whether a claim is accepted. With day 2
// ready and day 1 the last claimed, days 0 and 1 follow their saved marks, day 2 is available and
// the buttons show; once day 2 is claimed it turns to taken.
void DailyRewardsController::LayoutRows() {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const int32_t taked = store.GetInt(kTakedBonus, -1);
  for (int32_t day = 0; day < DayCount(); ++day) {
    DailyRewardsItemHandler* row = Row(day);
    if (!row) continue;
    if (day < _currentReward) {
      row->UpdateType(store.GetInt(DayKey(kIsBonusTaked, day), 0) ? DailyRewardsItemHandler::kDone
                                                                   : DailyRewardsItemHandler::kMissed);
    } else if (day == _currentReward) {
      if (!_isRewadReady) {
        // Waiting for the next mark: the current day was handled, taken or missed.
        row->UpdateType(taked == day ? DailyRewardsItemHandler::kTakenToday : DailyRewardsItemHandler::kMissed);
        _isRewardCollect = true;
      } else if (taked == day) {
        row->UpdateType(DailyRewardsItemHandler::kTakenToday);
        _isRewardCollect = true;
      } else {
        row->UpdateType(DailyRewardsItemHandler::kAvailable);
        _isRewardCollect = false;
      }
    } else {
      row->UpdateType(store.GetInt(DayKey(kNotTakedBonus, day), 0) ? DailyRewardsItemHandler::kDone
                                                                    : DailyRewardsItemHandler::kToCome);
    }
  }
  // No row equals a current day of -1, so the loop left the flag as it was.
  if (_currentReward < 0) _isRewardCollect = true;
  ShowButtons(!_isRewardCollect);
}

void DailyRewardsController::ShowButtons(bool shown) {
  for (const auto& button : _buttons)
    if (engine::SceneObject* object = button.Get()) object->SetActive(shown);
  if (engine::SceneObject* next = _nextReward.Get()) next->SetActive(!shown);
}

void DailyRewardsController::RestartTime(TimePoint lastSession) {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // Day and time are stored together, and the timers are set again from the new time; the caller
  // settles _currentReward first.
  store.SetInt(kDayOfBonus, _currentReward);
  _lastSession = lastSession;
  TimeManager::WriteSavedTime(store, kDateOfLastPlayed, _lastSession);
  InitTimers();
}

void DailyRewardsController::InitTimers() {
  for (const auto& timer : _timers)
    if (TimerUI* t = timer.Get()) t->Init(_lastSession + timeToReward);
}

void DailyRewardsController::ClaimBookkeeping() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  _isRewadReady = false;
  _isSecondTimeRewadReady = false;
  // ResetCalendar comes here with -1: there is no day to mark, but the -1 is still stored as the
  // last claimed.
  if (_currentReward >= 0) store.SetInt(DayKey(kIsBonusTaked, _currentReward), 1);
  store.SetInt(kTakedBonus, _currentReward);
  // The wait starts at the claim, not at the mark: a reward due at 10:00 and taken at 15:00 brings
  // the next one at 15:00 the day after.
  RestartTime(TimeManager::Of(GetWorld()).GetCurrentDateTime());
}

void DailyRewardsController::ResetCalendar() {
  _isRewadReady = false;
  _isSecondTimeRewadReady = false;
  // Set before ClaimBookkeeping, which stores it; the next mark then counts up to day 0.
  _currentReward = -1;
  ClaimBookkeeping();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  for (int32_t day = 0; day < DayCount(); ++day) {
    store.DeleteKey(DayKey(kNotTakedBonus, day));
    store.DeleteKey(DayKey(kIsBonusTaked, day));
    if (DailyRewardsItemHandler* row = Row(day)) row->UpdateType(DailyRewardsItemHandler::kToCome);
  }
  _isRewardCollect = true;
  ShowButtons(false);
}

bool DailyRewardsController::Grant(int32_t multiliper) {
  DailyRewardsItemHandler* row = Row(_currentReward);
  // A reward that could not be given leaves the day open: nothing is marked or saved, and the
  // popup is not closed. Grant does not test _isRewardCollect itself, so a caller must.
  if (!row || !row->GetReward(multiliper)) return false;
  _isRewardCollect = true;
  row->UpdateType(DailyRewardsItemHandler::kTakenToday);
  ShowButtons(false);
  EventCounters::Of(GetWorld()).Add("dailyClaims");
  ClaimBookkeeping();
  ClosePopupSoon();
  return true;
}

void DailyRewardsController::ClosePopupSoon() {
  if (UIPanelsController* panels = UIPanelsController::Instance())
    if (panels->IsPopupShown(_popupID)) panels->ClosePopup(_popupID);
}

void DailyRewardsController::CollectReward() {
  // _adShowing keeps the plain collect out while a video for the same reward is on screen.
  if (_isRewardCollect || _adShowing || !Row(_currentReward)) return;
  Grant(1);
}

void DailyRewardsController::MultilipeRewardByAd(int32_t multilip) {
  if (_isRewardCollect || _adShowing || !Row(_currentReward)) return;
  GameController* game = GameController::Instance();
  if (!game) return;
  RewardedVideo video;
  video.placement = "ad_daily_reward";
  video.showing = &_adShowing;
  video.onReward = [this, multilip] {
    if (_isRewardCollect) return;  // taken some other way while the video played
    Grant(multilip);
  };
  if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo) engine::Log::Info("Rewarded Ad: not loaded");
}

void DailyRewardsController::SimulateTime(float hours) {
  // Moving the last claim back ages the wait: 24.5 hours right after a claim puts the next frame
  // past the 24-hour mark. Fractions count, since the hours are converted as a double.
  const auto back = std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double, std::ratio<3600>>(hours));
  _lastSession -= back;
  TimeManager::WriteSavedTime(UtilityHelper::SaveStore(GetWorld()), kDateOfLastPlayed, _lastSession);
  // The next check finds the day due by itself; clearing the taken mark here would pay today twice.
  InitTimers();
}

void DailyRewardsController::ScheduleReminder() {
  // Ten hours after a claim 14 of the 24 remain, so the reminder is set for 50400 seconds later.
  // With the reward already due nothing is left and no reminder is made.
  const auto left = timeToReward - (_now - _lastSession);
  const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
  if (seconds <= 0) return;
  NotificationScheduler* reminders = FindFeature<NotificationScheduler>(GetWorld());
  if (!reminders) return;
  static std::minstd_rand pick{std::random_device{}()};
  const int which = std::uniform_int_distribution<int>(0, 2)(pick);
  reminders->AddNotification(LocalizationManager::Of(GetWorld()).Localize(fmt::format("Notification.Daily{}", which)),
                             static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX)), TimeDelayType::Seconds);
}

}  // namespace game
