// rewarded_tasks_manager.h - the tasks window of a location: upgrade tasks that pay diamonds
// once, and the ad-watching task that pays on every fifth video of a day.
//
//   RewardedTasksManager* tasks = RewardedTasksManager::Instance();
//   tasks->Check();                    // the window opened: every row again
//   tasks->OpenReward(2);              // a row's claim button: popup 8 for task 2
//   tasks->CollectReward();            // the popup's plain claim
//   tasks->MultilipeRewardByAd(2);     // the popup's video claim: x2 once the video has run
//
// Other features reach it through the RewardedTasks seam: UpdateAdTask after every video
// watched to the end, SetCurrentTask(-1) + SimpleRewardByAd for the shop's free diamonds.
//
// A claim is marked taken only when it has paid: a video closed early or failing to show
// leaves the row, the popup and its plain claim as they were. A no-ad ticket pays the video
// claim at once without counting a video.
//
// The ad-watching task: each video adds one to the day's count; the popup shows the progress
// to the next five for 3 s, and at every fifth video it stays with a take button until the
// reward (5 x level + 5 diamonds: 10, 15, ... 50, then 5 and again from 10) is taken. The day
// is a window of 24 hours from its start; a clock that went back keeps the window (no second
// day from a clock moved back), one that went forward past 24 hours starts a new window.
//
// Saved keys ({L} = LocationSuffix: "" for location 1, else the index):
//   "taskid"{L}"_"{i}             1 once task i is claimed
//   "lastSession_adsTaskTimer"{L} the window's start, "YYYY-MM-DDTHH:MM:SSZ" (unreadable: a
//                                 new window, logged)
//   "watchedAdsCount"{L}          videos in the window
//   "adsTaskLevel"{L}             ad-watching level in the window
//   "adsTaskRewardPending"{L}     1 while a fifth-video reward waits to be taken
// The lifetime count of videos is WatchedAds' ("allWatchedAdsCount").
//
// Counters: "tasksClaimed" (an upgrade task paid), "adRewardsEvery5" (an ad-watching reward
// paid).
//
// Authored fields (component "RewardedTasksManager"): "indicatorIcon" (HUD badge), "_tasks"
// (TaskInfo records), "_rewardTask" (the free-diamonds record: "rewardDiamond"),
// "_taskItemList" (the rows' parent), "_taskItem" (row template, "ui/TaskRow"),
// "_rewardPopupIndex" (8), "_claimButton", "_multiplyButton" (the reward popup's two buttons),
// "_adTaskPopupIndex" (11), "_adsCount", "_diamondsCount", "_diamondButtonCount" (labels),
// "_progressSlider", "_collectRewardButton", "_currentLevelIndex" (default: the controller's).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/time/routine.h"
#include "game/core/feature_operations.h"
#include "game/features/tasks/task_info.h"

namespace engine {
class Label;
class Slider;
}  // namespace engine

namespace game {

class GameController;

class RewardedTasksManager : public engine::Component, public RewardedTasks {
 public:
  static constexpr float kProgressShown = 3.0f;  // seconds the progress popup stays
  static constexpr float kHideTime = 0.3f;       // the popup's "Hide"
  static constexpr int32_t kAdsPerReward = 5;
  static constexpr int32_t kRewardTaskID = -1;

  static RewardedTasksManager* Instance();

  // ---- authored ----
  engine::Handle<engine::SceneObject> indicatorIcon;
  std::vector<TaskInfo> _tasks;
  TaskInfo _rewardTask;
  engine::Handle<engine::SceneObject> _taskItemList;
  std::string _taskItem = "ui/TaskRow";
  int32_t _rewardPopupIndex = 8;
  engine::Handle<engine::SceneObject> _claimButton, _multiplyButton;
  int32_t _adTaskPopupIndex = 11;
  engine::Handle<engine::Label> _adsCount, _diamondsCount, _diamondButtonCount;
  engine::Handle<engine::Slider> _progressSlider;
  engine::Handle<engine::SceneObject> _collectRewardButton;
  int32_t _currentLevelIndex = 0;  // 0: the game controller's

  // ---- RewardedTasks ----
  void UpdateAdTask(bool useReward) override;
  void SimpleRewardByAd() override;
  void SetCurrentTask(int32_t id) override;

  // ---- the window and its popups ----
  void Check();
  void Exit();
  // A row's claim button: shows the reward popup, then chooses the task.
  void OpenReward(int32_t id);
  void CollectReward();
  // The argument is ignored: the claim is multiplied by _currentMultiliper.
  void MultilipeRewardByAd(int32_t multilip);
  void TakeAdReward();

  // ---- reads (tests, the bot) ----
  int32_t CurrentTaskID() const { return _currentTaskID; }
  int32_t WatchedAdsCount() const { return _watchedAdsCount; }
  int32_t AdsTaskLevel() const { return _adsTaskLevel; }
  bool AdRewardPending() const { return !_isAdRewardCollect; }
  int32_t CompleteUnclaimed() const;

  // ---- the rules ----
  // "taskid" + suffix + "_" + index: the separator keeps location 1's task 23 apart from
  // location 2's task 3.
  static std::string TaskKey(int32_t locationIndex, int32_t taskIndex);
  // The reward offered at the fifth video of `level` (before it rises): 10, 15, ... 50, then 5.
  static int32_t OfferedAdReward(int32_t level);
  // The reward paid for the level reached; a level past the 50-diamond step starts again at 0.
  static int32_t PaidAdReward(int32_t& level);

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  // A claim was paid: the tasks lesson is over.
  void FinishTasksLesson();
  std::string Key(std::string_view base) const;
  TaskInfo* Chosen();
  void BuildRows();
  void FillRow(const TaskInfo& task);
  void LoadAdWindow();
  void StartAdWindow(std::chrono::system_clock::time_point now);
  void BindButtons();
  void MarkClaimed(int32_t taskID);
  void PayDiamonds(int32_t count);
  void CloseRewardPopup();
  // A video (or a no-ad ticket) for one of the claims that pay more; `paid` pays it.
  void WatchVideo(std::string placement, void (RewardedTasksManager::*paid)());
  // The doubled claim's payout.
  void PayMultiplied();
  // The shop's free diamonds: the free-diamonds record's plain claim.
  void OnAdSuccesedSimple();
  void AdEvents(int32_t lifetimeCount);
  void ShowAdProgress(int32_t offered);
  void SetBadge(bool on);
  GameController* Game();
  engine::Routine AdProgress(bool useReward);
  engine::Routine HideAdPopup(float after);

  int32_t _currentTaskID = kRewardTaskID;
  bool _isRewardCollect = false;
  int32_t _currentMultiliper = 2;
  int32_t _watchedAdsCount = 0;
  int32_t _adsTaskLevel = 0;
  bool _isAdRewardCollect = true;  // true: no ad-watching reward waits
  std::chrono::system_clock::time_point _ls;
  int32_t _videoTaskID = kRewardTaskID;  // the task a running video pays
  bool _videoRunning = false;
  int _badge = -1;  // the badge as last set (-1: not yet)
  bool _rowsBuilt = false;
  engine::RoutineHandle _hideRoutine;
  std::string _text;
};

}  // namespace game
