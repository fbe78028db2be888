// daily_rewards_controller.h - the calendar of daily rewards.
//
// A list of day rows, each with one reward. 24 hours after the last claim the next day is
// due: the daily popup opens by itself and the HUD's badge shows until it is taken, once, or
// multiplied for a rewarded video (or a no-ad ticket). A day not taken within 48 hours of the
// last claim is marked missed and the day after it is due at once. After the last day the
// calendar starts again from the first, 24 hours after that.
//
// Elapsed time is always the game clock's now minus the last claim (TimeManager): no session
// time is added on top, so a long session never brings the next day early. A device clock
// put back makes the elapsed time negative, which pays nothing; a clock put years forward
// misses one day and offers the next, never a pile of days. The claim is marked only when
// the video has played to the end: closed early or failed, the day and its plain take stay.
//
// Saved keys (shared by every location): "DayOfBonus" (the last day claimed or missed, -1),
// "DateOfLastPlayed" (the last claim, invariant UTC; absent or unreadable: the calendar
// starts from now, logged), "TakedBonus" (the day of the last claim), "IsBonusTaked" + day,
// "NotTakedBonus" + day (0/1, for the current cycle).
//
// Authored fields (component "DailyRewardsController"): "_indicator" (the HUD badge),
// "_timers" (TimerUI list), "_buttons" (the popup's take buttons, shown while a day is due),
// "_dailyRewardsItemHandlers" (the rows, day 0 first), "_collectButton", "_videoButton"
// (objects with a Button), "_nextReward" (shown instead of the buttons), "_popupID" (12),
// "_videoMultiplier" (2).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class SceneObject;
}

namespace game {

class DailyRewardsItemHandler;
class TimerUI;

class DailyRewardsController final : public engine::Component {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static constexpr std::chrono::hours timeToReward{24};
  static constexpr std::chrono::hours timeToCollectReward{48};
  static constexpr float kCloseDelay = 0.3f;

  // The scene's calendar (found on first use); null when none.
  static DailyRewardsController* Instance();

  // ---- the popup's buttons ----
  void CollectReward();
  void MultilipeRewardByAd(int32_t multilip);
  // Developer panel: the last claim moves `hours` back.
  void SimulateTime(float hours);

  // ---- reads (tests, the bot) ----
  int32_t CurrentReward() const { return _currentReward; }
  bool RewardDue() const { return !_isRewardCollect && _currentReward >= 0; }
  TimePoint LastSession() const { return _lastSession; }
  int32_t DayCount() const { return static_cast<int32_t>(_dailyRewardsItemHandlers.size()); }
  DailyRewardsItemHandler* Row(int32_t day) const;

  int _popupID = 12;
  int32_t _videoMultiplier = 2;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnFocus(bool focused) override;

 private:
  void LoadSaved();
  void CheckCalendar();
  void OpenPopup();
  void LayoutRows();
  void MissDay();
  void ClaimBookkeeping();
  void ResetCalendar();
  void RestartTime(TimePoint lastSession);
  void InitTimers();
  void ShowButtons(bool shown);
  void ClosePopupSoon();
  void ScheduleReminder();
  bool Grant(int32_t multiliper);
  std::chrono::system_clock::duration Elapsed() const;
  static std::string DayKey(std::string_view prefix, int32_t day);

  engine::Handle<engine::SceneObject> _indicator, _collectButton, _videoButton;
  engine::Handle<engine::SceneObject> _nextReward;  // the "next reward in" line, shown while nothing is due
  std::vector<engine::Handle<TimerUI>> _timers;
  std::vector<engine::Handle<engine::SceneObject>> _buttons;
  std::vector<engine::Handle<DailyRewardsItemHandler>> _dailyRewardsItemHandlers;

  bool _isRewardCollect = true;          // today's reward is taken, or there is none to take
  bool _isRewadReady = false;            // the 24-hour mark since the last claim was handled
  bool _isSecondTimeRewadReady = false;  // the popup was opened for the current day
  bool _adShowing = false;               // our video is on screen: the buttons wait for it
  bool _reminderScheduled = false;       // this leave's reminder is scheduled
  int32_t _currentReward = -1;
  TimePoint _lastSession{};
  TimePoint _now{};  // the clock's time for this frame's check
};

}  // namespace game
