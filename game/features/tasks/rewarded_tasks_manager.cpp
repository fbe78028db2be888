// rewarded_tasks_manager.cpp - upgrade tasks, their reward popup and the ad-watching task.
#include "game/features/tasks/rewarded_tasks_manager.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "game/core/watched_ads.h"
#include "game/features/clock/time_manager.h"
#include "game/features/tasks/task_item.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {
// Length of one ad-counting window. LoadAdWindow and AdProgress both treat a span of exactly this
// length as still inside it.
constexpr auto kWindow = std::chrono::hours(24);
}

RewardedTasksManager* RewardedTasksManager::Instance() {
  static engine::SingleInstance<RewardedTasksManager> instance;
  return instance.Get();
}

void RewardedTasksManager::Load(engine::Fields& f) {
  f.Ref("indicatorIcon", indicatorIcon);
  f.LoadRecords("_tasks", _tasks);
  if (f.Has("_rewardTask")) {
    engine::Fields record = f.Record("_rewardTask");
    _rewardTask.Load(record);
  }
  f.Ref("_taskItemList", _taskItemList);
  _taskItem = f.String("_taskItem", _taskItem);
  _rewardPopupIndex = f.Int("_rewardPopupIndex", _rewardPopupIndex);
  f.Ref("_claimButton", _claimButton);
  f.Ref("_multiplyButton", _multiplyButton);
  _adTaskPopupIndex = f.Int("_adTaskPopupIndex", _adTaskPopupIndex);
  f.Ref("_adsCount", _adsCount);
  f.Ref("_diamondsCount", _diamondsCount);
  f.Ref("_diamondButtonCount", _diamondButtonCount);
  f.Ref("_progressSlider", _progressSlider);
  f.Ref("_collectRewardButton", _collectRewardButton);
  _currentLevelIndex = f.Int("_currentLevelIndex", _currentLevelIndex);
}

// ---- keys and rules -------------------------------------------------------------------------

std::string RewardedTasksManager::TaskKey(int32_t locationIndex, int32_t taskIndex) {
  // The index is the task's position in _tasks, so reordering the authored list would attach saved
  // claims to other tasks.
  return fmt::format("taskid{}_{}", LocationSuffix(locationIndex), taskIndex);
}

// Needs _currentLevelIndex settled first, which is why OnStart does that before it touches the
// store.
std::string RewardedTasksManager::Key(std::string_view base) const { return LocationKey(base, _currentLevelIndex); }

// The amount shown while videos are being counted, before the fifth one raises the level. It runs
// one level ahead of PaidAdReward so both give the same figure: at level 0 this offers 5 * 0 + 10
// = 10, the level becomes 1, and 5 * 1 + 5 = 10 is paid. Level 8 offers 50; level 9 would give 55,
// so it offers 5.
int32_t RewardedTasksManager::OfferedAdReward(int32_t level) {
  const int32_t reward = kAdsPerReward * level + 10;
  return reward <= 50 ? reward : 5;
}

// The amount due after the level was raised. Past 50 the ladder starts over: level 10 gives 55, so
// the caller's level is set to 0 and 5 is paid, and the next round offers 10 again. Because it can
// change its argument, a caller that only displays the amount must pass a copy.
int32_t RewardedTasksManager::PaidAdReward(int32_t& level) {
  const int32_t reward = kAdsPerReward * level + 5;
  if (reward <= 50) return reward;
  level = 0;
  return 5;
}

// ---- start ------------------------------------------------------------------------------------

GameController* RewardedTasksManager::Game() { return GameController::Instance(); }

// The order matters. The location index comes first because the store keys contain it, the saved
// claims come before BuildRows because it hides claimed rows, and LoadAdWindow comes before the
// pending check because the amount depends on _adsTaskLevel.
void RewardedTasksManager::OnStart() {
  if (_currentLevelIndex <= 0) {
    const GameController* game = Game();
    _currentLevelIndex = game ? game->currentLevelIndex : 1;
  }
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  for (size_t i = 0; i < _tasks.size(); ++i)
    _tasks[i].isRewardCollect = store.GetInt(TaskKey(_currentLevelIndex, static_cast<int32_t>(i)), 0) == 1;
  BuildRows();
  BindButtons();
  LoadAdWindow();
  if (engine::SceneObject* button = _collectRewardButton.Get()) button->SetActive(false);
  // A fifth-video reward the player had not taken when the game closed is still theirs.
  if (store.GetInt(Key("adsTaskRewardPending"), 0) == 1) {
    // Opens the guard in TakeAdReward so the button can pay.
    _isAdRewardCollect = false;
    // A copy, so showing the amount can't reset the real level; TakeAdReward does that when it
    // pays.
    int32_t level = _adsTaskLevel;
    ShowAdProgress(PaidAdReward(level));
    if (engine::SceneObject* button = _collectRewardButton.Get()) button->SetActive(true);
  }
}

void RewardedTasksManager::BuildRows() {
  if (_rowsBuilt) return;
  // Set before the list is looked up, so a missing list is not tried again.
  _rowsBuilt = true;
  engine::SceneObject* list = _taskItemList.Get();
  if (!list) return;
  for (size_t i = 0; i < _tasks.size(); ++i) {
    TaskInfo& task = _tasks[i];
    engine::SceneObject* object = engine::Instantiate(GetWorld(), _taskItem, list);
    TaskItem* row = object ? object->GetComponent<TaskItem>() : nullptr;
    if (!row) {
      engine::Log::Error(fmt::format("RewardedTasksManager: the row template \"{}\" has no TaskItem", _taskItem));
      // The remaining rows would use the same template, so building stops here. Tasks left without
      // a row are still counted by CompleteUnclaimed.
      return;
    }
    object->SetName(fmt::format("Task{}", i));
    row->id = static_cast<int32_t>(i);
    row->_rewardedTasksManager = HandleAs<RewardedTasksManager>();
    // Each side holds a handle to the other: the row reaches the manager, and the manager fills or
    // hides the row through its task.
    task.taskItem = row->HandleAs<TaskItem>();
    row->SetIcon(task.IconName());
    // A claimed row is created but hidden, so row ids keep matching the indexes in _tasks.
    if (task.isRewardCollect) object->SetActive(false);
    else FillRow(task);
  }
}

void RewardedTasksManager::BindButtons() {
  const auto bind = [this](engine::Handle<engine::SceneObject>& handle, auto action) {
    engine::SceneObject* object = handle.Get();
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (button) button->onClick.Subscribe(Lifetime(), action);
  };
  bind(_claimButton, [this] { CollectReward(); });
  // The multiplier is read when the button is pressed, not when it is bound.
  bind(_multiplyButton, [this] { MultilipeRewardByAd(_currentMultiliper); });
  bind(_collectRewardButton, [this] { TakeAdReward(); });
}

void RewardedTasksManager::LoadAdWindow() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const TimeManager::TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  const std::string timerKey = Key("lastSession_adsTaskTimer");
  // An unreadable start reads as absent (ReadSavedTime logs it): a new window, nothing paid on
  // a guess.
  const std::optional<TimeManager::TimePoint> start = TimeManager::ReadSavedTime(store, timerKey);
  if (!start) {
    engine::Log::Info("First Data Initialization");
    StartAdWindow(now);
    return;
  }
  _ls = *start;
  // A clock moved back reads as a negative span: still the same window.
  if (now - _ls <= kWindow) {
    // Negative saved values are raised to 0, since the progress and reward sums expect counts from
    // 0 up.
    _watchedAdsCount = std::max(0, store.GetInt(Key("watchedAdsCount"), 0));
    _adsTaskLevel = std::max(0, store.GetInt(Key("adsTaskLevel"), 0));
    return;
  }
  StartAdWindow(now);
}

// Resets the count, the level and the start time both in memory and in the store. It leaves
// adsTaskRewardPending alone, so a reward still waiting outlives the change of window.
void RewardedTasksManager::StartAdWindow(TimeManager::TimePoint now) {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  _watchedAdsCount = 0;
  _adsTaskLevel = 0;
  _ls = now;
  TimeManager::WriteSavedTime(store, Key("lastSession_adsTaskTimer"), now);
  store.SetInt(Key("watchedAdsCount"), 0);
  store.SetInt(Key("adsTaskLevel"), 0);
}

// ---- every frame ------------------------------------------------------------------------------

int32_t RewardedTasksManager::CompleteUnclaimed() const {
  int32_t count = 0;
  for (const TaskInfo& task : _tasks)
    if (!task.isRewardCollect && task.IsComplete()) ++count;
  return count;
}

void RewardedTasksManager::OnFrame() {
  const int32_t complete = CompleteUnclaimed();
  // The tasks lesson points at the claim button of the last complete task.
  TutorialController* tutorial = TutorialController::Instance();
  if (complete > 0 && tutorial && tutorial->AdditionalStartable(TutorialController::kTasksLesson))
    for (size_t i = _tasks.size(); i-- > 0;) {
      const TaskInfo& task = _tasks[i];
      if (task.isRewardCollect || !task.IsComplete()) continue;
      const TaskItem* row = task.taskItem.Get();
      // The later target is set before the lesson starts, so it is in place when the player gets
      // that far.
      tutorial->SetAdditionalTarget(TutorialController::kTasksLesson, 2, _claimButton.Get());
      tutorial->StartAdditional(TutorialController::kTasksLesson, 1, row ? row->getButton.Get() : nullptr);
      break;
    }
  SetBadge(complete > 0);
}

void RewardedTasksManager::SetBadge(bool on) {
  // Called every frame; the icon is touched only when its state changes.
  if (_badge == static_cast<int>(on)) return;
  _badge = on;
  if (engine::SceneObject* badge = indicatorIcon.Get()) badge->SetActive(on);
}

// ---- the window -------------------------------------------------------------------------------

void RewardedTasksManager::FillRow(const TaskInfo& task) {
  TaskItem* row = task.taskItem.Get();
  if (!row) return;
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const std::string name = texts.Localize(task.LineName());
  const int32_t level = task.CurrentLevel();
  // Reaching the needed level is enough: with neededLevel 10, levels 10 and 12 can both be claimed
  // and 9 can't.
  const bool canGet = !task.isRewardCollect && level >= task.neededLevel;
  row->SetNewInfo(canGet, task.neededLevel, level, texts.Localize(GameTexts::AchievementsUpgradeTo, name, task.neededLevel),
                  fmt::format("{} {} {}", name, texts.Localize(GameTexts::AchievementsLevel), level),
                  fmt::format("+{}", task.rewardDiamond));
}

void RewardedTasksManager::Check() {
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->SetAdditionalPath(TutorialController::kTasksLesson, 0, true);
  // Levels may have changed since the rows were last filled. Claimed rows are hidden, so they are
  // left out.
  for (const TaskInfo& task : _tasks)
    if (!task.isRewardCollect) FillRow(task);
}

void RewardedTasksManager::Exit() {
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->SetAdditionalPath(TutorialController::kTasksLesson, 0, false);
}

// ---- claims -----------------------------------------------------------------------------------

TaskInfo* RewardedTasksManager::Chosen() {
  // The reward record lives outside _tasks, so its id is tested before the range check. Any other
  // id out of range gives null, and the claim methods then do nothing.
  if (_currentTaskID == kRewardTaskID) return &_rewardTask;
  if (_currentTaskID < 0 || _currentTaskID >= static_cast<int32_t>(_tasks.size())) return nullptr;
  return &_tasks[static_cast<size_t>(_currentTaskID)];
}

void RewardedTasksManager::SetCurrentTask(int32_t id) {
  _currentTaskID = id;
  // Choosing a task makes the claim buttons work again after an earlier claim; each choice starts
  // at a multiplier of 2.
  _isRewardCollect = false;
  _currentMultiliper = 2;
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->SetAdditionalPath(TutorialController::kTasksLesson, 1, true);
  const TaskInfo* task = Chosen();
  if (!task) {
    engine::Log::Error(fmt::format("RewardedTasksManager: no task {} (there are {})", id, _tasks.size()));
    return;
  }
  if (GameUI* hud = GameUI::Instance()) hud->ChangeMultilipeInfo(task->rewardDiamond, _currentMultiliper);
}

void RewardedTasksManager::OpenReward(int32_t id) {
  // The popup's labels are found by name, so it is shown before the task fills them.
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(_rewardPopupIndex);
  SetCurrentTask(id);
}

void RewardedTasksManager::PayDiamonds(int32_t count) {
  if (GameController* game = Game()) game->UpdateDiamonds(count);
  if (GameUI* hud = GameUI::Instance()) hud->FlyDiamond();
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Success");
}

void RewardedTasksManager::MarkClaimed(int32_t taskID) {
  // Blocks both claim buttons until SetCurrentTask or OnAdSuccesedSimple clears it.
  _isRewardCollect = true;
  // The reward record can be paid again, so its claim is neither saved nor added to the
  // tasksClaimed counter.
  if (taskID == kRewardTaskID) {
    _rewardTask.isRewardCollect = true;
    return;
  }
  // Not range-checked here: the callers have already found the task through Chosen or their own
  // check.
  TaskInfo& task = _tasks[static_cast<size_t>(taskID)];
  task.isRewardCollect = true;
  if (TaskItem* row = task.taskItem.Get()) row->Object().SetActive(false);
  UtilityHelper::SaveStore(GetWorld()).SetInt(TaskKey(_currentLevelIndex, taskID), 1);
  EventCounters::Of(GetWorld()).Add("tasksClaimed");
}

void RewardedTasksManager::CloseRewardPopup() {
  UIPanelsController* panels = UIPanelsController::Instance();
  if (panels && panels->IsPopupShown(_rewardPopupIndex)) panels->ClosePopup(_rewardPopupIndex);
}

void RewardedTasksManager::CollectReward() {
  // The first flag stops a second press; the second keeps the plain claim from paying while a
  // multiplying video is on screen.
  if (_isRewardCollect || _videoRunning) return;
  const TaskInfo* task = Chosen();
  if (!task) return;
  // A list task pays once; a stale popup can't pay it twice.
  if (_currentTaskID != kRewardTaskID && task->isRewardCollect) return;
  // Pays before marking, then closes the popup only for a list task; the shop path closes its
  // windows itself.
  PayDiamonds(task->rewardDiamond);
  MarkClaimed(_currentTaskID);
  if (_currentTaskID != kRewardTaskID) CloseRewardPopup();
  FinishTasksLesson();
}

void RewardedTasksManager::FinishTasksLesson() {
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->FinishAdditional(TutorialController::kTasksLesson);
}

// Shared by the multiplied claim and the shop's free diamonds: paid is the method run when the
// reward is granted. OnAdSuccesedSimple ends in CollectReward, which refuses while _videoRunning
// is set, so the flag must be down by the time onReward runs.
void RewardedTasksManager::WatchVideo(std::string placement, void (RewardedTasksManager::*paid)()) {
  RewardedVideo video;
  video.placement = std::move(placement);
  // Nothing is marked on a close: the row, the popup and its plain claim stay as they were.
  video.showing = &_videoRunning;
  video.onReward = [this, paid] { (this->*paid)(); };
  if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo)
    engine::Log::Info("RewardedTasksManager: no video to show");
}

void RewardedTasksManager::MultilipeRewardByAd(int32_t /*multilip*/) {
  if (_isRewardCollect || _videoRunning) return;
  const TaskInfo* task = Chosen();
  if (!task || (_currentTaskID != kRewardTaskID && task->isRewardCollect)) return;
  GameController* game = Game();
  if (!game) return;
  // Remembers which task the video is for, since _currentTaskID can change before the reward
  // comes.
  _videoTaskID = _currentTaskID;
  WatchVideo("ad_multiplyReward1", &RewardedTasksManager::PayMultiplied);
}

void RewardedTasksManager::PayMultiplied() {
  const bool listTask = _videoTaskID != kRewardTaskID;
  // Checked again because time has passed since the video started: a list task claimed in the
  // meantime pays nothing.
  if (listTask && (_videoTaskID < 0 || _videoTaskID >= static_cast<int32_t>(_tasks.size()) ||
                   _tasks[static_cast<size_t>(_videoTaskID)].isRewardCollect))
    return;
  const TaskInfo& task = listTask ? _tasks[static_cast<size_t>(_videoTaskID)] : _rewardTask;
  // A reward of 15 with the multiplier at 2 pays 30.
  PayDiamonds(task.rewardDiamond * _currentMultiliper);
  FinishTasksLesson();
  if (!listTask) return;
  MarkClaimed(_videoTaskID);
  CloseRewardPopup();
}

void RewardedTasksManager::SimpleRewardByAd() {
  GameController* game = Game();
  if (!game || _videoRunning) return;
  // The tutorial's free diamonds come without a video (and without a ticket).
  TutorialController* tutorial = TutorialController::Instance();
  if (tutorial && tutorial->InMainStep(TutorialController::kShopStep)) {
    // Pays through the same method as a watched video, then completes the step.
    OnAdSuccesedSimple();
    tutorial->CompleteMainStep(TutorialController::kShopStep);
    return;
  }
  WatchVideo("ad_shop1", &RewardedTasksManager::OnAdSuccesedSimple);
}

void RewardedTasksManager::OnAdSuccesedSimple() {
  if (RewardDelivery* shop = FindFeature<RewardDelivery>(GetWorld())) shop->OnFreeDiamondsCollect();
  // The shop's button always pays the free-diamonds record, whatever task popup was opened
  // (and left) before, and again every time the shop offers it.
  _currentTaskID = kRewardTaskID;
  _isRewardCollect = false;
  // With the reward id chosen and the flag cleared, this pays _rewardTask.rewardDiamond and marks
  // only the record in memory.
  CollectReward();
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->CloseAllWindows();
}

// ---- the ad-watching task ---------------------------------------------------------------------

void RewardedTasksManager::UpdateAdTask(bool useReward) { StartRoutine(AdProgress(useReward)); }

void RewardedTasksManager::AdEvents(int32_t lifetimeCount) {
  // Exact values, so each milestone is reported as the lifetime count passes it and not for the
  // counts between.
  if (lifetimeCount != 10 && lifetimeCount != 20 && lifetimeCount != 30) return;
  if (AnalyticsEvents* analytics = FindFeature<AnalyticsEvents>(GetWorld()))
    analytics->DesignEvent(fmt::format("ads{}", lifetimeCount));
}

engine::Routine RewardedTasksManager::AdProgress(bool useReward) {
  // Every video counts towards the lifetime total, also those that don't feed this task.
  AdEvents(WatchedAds::Of(GetWorld()).Add());
  if (!useReward) co_return;
  // A reward still waiting is paid before the next video counts, also when something else
  // hid its popup: the next fifth would otherwise take its place.
  if (!_isAdRewardCollect) {
    TakeAdReward();
    // Lets the hiding started by TakeAdReward finish first; otherwise it could switch off the
    // collect button this video may be about to show.
    co_await engine::Seconds(kHideTime);
  }
  // A session that runs past the window's end starts the next day's window here.
  const TimeManager::TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  if (now - _ls > kWindow) StartAdWindow(now);
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  ++_watchedAdsCount;
  store.SetInt(Key("watchedAdsCount"), _watchedAdsCount);
  // Uses the level before it is raised below, as OfferedAdReward expects.
  ShowAdProgress(OfferedAdReward(_adsTaskLevel));
  if (_watchedAdsCount % kAdsPerReward != 0) {
    // Cancels the earlier countdown, which would close the popup too soon for this video.
    StopRoutine(_hideRoutine);
    _hideRoutine = StartRoutine(HideAdPopup(kProgressShown));
    co_return;
  }
  // The fifth video's popup stays up until the reward is taken, so no hiding may still be running.
  StopRoutine(_hideRoutine);
  ++_adsTaskLevel;
  store.SetInt(Key("adsTaskLevel"), _adsTaskLevel);
  _isAdRewardCollect = false;
  // Saved at once, so OnStart can offer the reward again if the game closes before it is taken.
  store.SetInt(Key("adsTaskRewardPending"), 1);
  if (engine::SceneObject* button = _collectRewardButton.Get()) button->SetActive(true);
}

// Counting from 1 lets a finished five show as full, not empty: 7 videos give (7 - 1) % 5 + 1 = 2,
// and 10 give 5. The labels and the bar are filled before the popup is shown.
void RewardedTasksManager::ShowAdProgress(int32_t offered) {
  // The progress within the current five (1..5 for the video just counted).
  const int32_t progress = _watchedAdsCount <= 0 ? 0 : (_watchedAdsCount - 1) % kAdsPerReward + 1;
  if (engine::Slider* bar = _progressSlider.Get()) {
    bar->SetRange(0.0f, static_cast<float>(kAdsPerReward));
    bar->SetValueWithoutNotify(static_cast<float>(progress));
  }
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  if (engine::Label* label = _adsCount.Get())
    label->SetText(texts.Localize(GameTexts::AchievementsAdsWatched, kAdsPerReward,
                                  fmt::format("{}/{}", progress, kAdsPerReward)));
  _text = fmt::format("+{}", offered);
  if (engine::Label* label = _diamondsCount.Get()) label->SetText(_text);
  if (engine::Label* label = _diamondButtonCount.Get()) label->SetText(_text);
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(_adTaskPopupIndex);
}

void RewardedTasksManager::TakeAdReward() {
  if (_isAdRewardCollect) return;
  // Set before anything is paid, so a second press or a call from AdProgress can't pay the same
  // reward twice.
  _isAdRewardCollect = true;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const int32_t before = _adsTaskLevel;
  const int32_t amount = PaidAdReward(_adsTaskLevel);
  // The level differs only when PaidAdReward started the ladder over, and only then needs saving.
  if (_adsTaskLevel != before) store.SetInt(Key("adsTaskLevel"), _adsTaskLevel);
  store.SetInt(Key("adsTaskRewardPending"), 0);
  PayDiamonds(amount);
  EventCounters::Of(GetWorld()).Add("adRewardsEvery5");
  StopRoutine(_hideRoutine);
  _hideRoutine = StartRoutine(HideAdPopup(0.0f));
}

// Waits, closes the popup if it is still shown, and switches the collect button off kHideTime
// later. With 0 the popup closes without the first wait. Callers keep the routine in _hideRoutine
// so that a later video can stop it.
engine::Routine RewardedTasksManager::HideAdPopup(float after) {
  if (after > 0.0f) co_await engine::Seconds(after);
  if (UIPanelsController* panels = UIPanelsController::Instance())
    if (panels->IsPopupShown(_adTaskPopupIndex)) panels->ClosePopup(_adTaskPopupIndex);
  co_await engine::Seconds(kHideTime);
  if (engine::SceneObject* button = _collectRewardButton.Get()) button->SetActive(false);
}

}  // namespace game
