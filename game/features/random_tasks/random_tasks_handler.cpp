// random_tasks_handler.cpp - the sequence, the pool and the counting of the random tasks.
#include "game/features/random_tasks/random_tasks_handler.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"

namespace game {

// Keeps one goal current, works out whether it is met, and draws the badges, sliders and claim
// button from that. _currentTask has two meanings: an authored id while isRandomTask is false, an
// index into _randomTasks once it is true. CurrentUpgrade and CurrentCounting hide that difference
// from the code that tests and shows the goal. OnStart restores the saved state, and _started
// holds back counting, checks and claims until it has. From then on progress comes from events
// through Count and from a poll each second, and a claim pays, picks the next goal and saves it.
RandomTasksHandler* RandomTasksHandler::Instance() {
  static engine::SingleInstance<RandomTasksHandler> instance;
  return instance.Get();
}

void RandomTasksHandler::Load(engine::Fields& f) {
  f.Ref("indicatorIcon", indicatorIcon);
  f.Ref("_hudIndicatorIcon", _hudIndicatorIcon);
  f.Ref("_descriptionIcon", _descriptionIcon);
  f.RefList("_progressSliders", _progressSliders);
  f.Ref("_descriptionText", _descriptionText);
  f.Ref("_levelText", _levelText);
  f.Ref("_rewardText", _rewardText);
  f.Ref("_collectButton", _collectButton);
  f.LoadRecords("_tasks", _tasks);
  f.LoadRecords("_additionTasks", _additionTasks);
  f.LoadRecords("_randomTasks", _randomTasks);
  _currentLevelIndex = f.Int("_currentLevelIndex", _currentLevelIndex);
}

// ---- keys ---------------------------------------------------------------------------------

std::string RandomTasksHandler::PoolKey(int32_t locationIndex, int32_t poolIndex) {
  return fmt::format("{}{}_{}", PropertiesKeys::CurrentRandomTaskType, locationIndex, poolIndex);
}

// The key depends on _currentLevelIndex, so OnStart settles that index before it reads anything
// from the store.
std::string RandomTasksHandler::Key(const char* base) const { return NumberedKey(base, _currentLevelIndex); }

void RandomTasksHandler::SaveInt(const std::string& key, int32_t value) {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // The HasKey test matters for a value of 0: GetInt would return 0 for an absent key too, and the
  // key would then not be written the first time.
  if (!store.HasKey(key) || store.GetInt(key, 0) != value) store.SetInt(key, value);
}

// ---- start ----------------------------------------------------------------------------------

void RandomTasksHandler::OnStart() {
  // An authored index above 0 wins; otherwise the game controller's is used, or 1 when there is no
  // controller.
  if (_currentLevelIndex <= 0) {
    const GameController* game = GameController::Instance();
    _currentLevelIndex = game ? game->currentLevelIndex : 1;
  }
  // Reseeds from the shared generator, because the member starts from a fixed seed and would
  // repeat its draws from run to run.
  _random = engine::Random(engine::Random::Default()());
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  isRandomTask = store.GetInt(Key(PropertiesKeys::IsRandomTask.data()), 0) == 1;
  _currentTask = store.GetInt(Key(PropertiesKeys::CurrentRandomTask.data()), 0);
  _currentRandomTaskCounter = std::max(0, store.GetInt(Key(PropertiesKeys::RandomTaskCount.data()), 0));
  // _maxTasks starts at -1 and takes the highest id of both lists. With no sequence at all it
  // stays -1, so ChooseNewTask finds id 0 past the end and goes straight to random mode.
  for (const TaskInfo& task : _tasks) _maxTasks = std::max(_maxTasks, task.id);
  for (const RandomTaskInfo& task : _additionTasks) _maxTasks = std::max(_maxTasks, task.id);
  for (size_t i = 0; i < _randomTasks.size(); ++i)
    _randomTasks[i].isRewardCollect = store.GetInt(PoolKey(_currentLevelIndex, static_cast<int32_t>(i)), 0) == 1;
  if (engine::SceneObject* object = _collectButton.Get())
    if (engine::Button* button = object->GetComponent<engine::Button>())
      button->onClick.Subscribe(Lifetime(), [this] { SetCurrentTask(0); });
  _started = true;
  ChooseNewTask();
  UpdateDescriptionInfo();
  UpdateUI();
  StartRoutine(Checks());
}

engine::Routine RandomTasksHandler::Checks() {
  co_await engine::Seconds(kFirstCheck);
  for (;;) {
    CheckCurrentTask();
    co_await engine::Seconds(kCheckEvery);
  }
}

// Each signal is stored with its subscription id so that OnDisable can undo exactly these. If the
// old ones stayed, one disable and enable would make a single tapped bubble count twice.
void RandomTasksHandler::OnEnable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  const auto listen = [this](engine::Signal<>& signal, RandomTaskObjectType kind) {
    _subscriptions.emplace_back(&signal, signal.Subscribe(Lifetime(), [this, kind] { Count(kind); }));
  };
  listen(events.onRandomMoneyReward, RandomTaskObjectType::asterix);
  listen(events.onGoldenChestReward, RandomTaskObjectType::goldenChest);
  listen(events.onSilverChestReward, RandomTaskObjectType::silverChest);
  listen(events.onBoatReward, RandomTaskObjectType::boat);
  listen(events.onSurpriseBox, RandomTaskObjectType::surpriseBox);
}

void RandomTasksHandler::OnDisable() {
  for (auto& [signal, id] : _subscriptions) signal->Unsubscribe(id);
  _subscriptions.clear();
}

// ---- the current task -----------------------------------------------------------------------

const TaskInfo* RandomTasksHandler::CurrentUpgrade() const {
  // In random mode _currentTask is a pool index and could equal some upgrade goal's id by chance,
  // so the sequence is not searched.
  if (isRandomTask) return nullptr;
  for (const TaskInfo& task : _tasks)
    if (task.id == _currentTask) return &task;
  return nullptr;
}

const RandomTaskInfo* RandomTasksHandler::CurrentCounting() const {
  if (isRandomTask) {
    if (_currentTask < 0 || _currentTask >= static_cast<int32_t>(_randomTasks.size())) return nullptr;
    return &_randomTasks[static_cast<size_t>(_currentTask)];
  }
  // When both lists hold the id, the upgrade goal wins and this returns null, so the two lookups
  // can't both answer.
  if (CurrentUpgrade()) return nullptr;
  for (const RandomTaskInfo& task : _additionTasks)
    if (task.id == _currentTask) return &task;
  return nullptr;
}

bool RandomTasksHandler::IsCurrentComplete() const {
  // An upgrade goal is judged by its line's present level, a counting goal by the saved counter:
  // with 3 needed, a counter of 2 is not complete and 3 is.
  if (const TaskInfo* upgrade = CurrentUpgrade()) return upgrade->IsComplete();
  if (const RandomTaskInfo* counting = CurrentCounting()) return _currentRandomTaskCounter >= counting->neededLevel;
  return false;
}

int32_t RandomTasksHandler::CurrentReward() const {
  if (const TaskInfo* upgrade = CurrentUpgrade()) return upgrade->rewardDiamond;
  if (const RandomTaskInfo* counting = CurrentCounting()) return counting->rewardDiamond;
  return 0;
}

bool RandomTasksHandler::HasSequenceId(int32_t id) const {
  for (const TaskInfo& task : _tasks)
    if (task.id == id) return true;
  for (const RandomTaskInfo& task : _additionTasks)
    if (task.id == id) return true;
  return false;
}

// ---- choosing -------------------------------------------------------------------------------

int32_t RandomTasksHandler::DrawPoolTask(const std::vector<RandomTaskInfo>& pool, int32_t current,
                                         engine::Random& random) {
  // A claimed task drops out only if it is also marked canRewardCollect; the other pool tasks can
  // come round again after a claim.
  const auto eligible = [&pool](size_t i) { return !(pool[i].isRewardCollect && pool[i].canRewardCollect); };
  // The kinds the draw may give, leaving out the task just claimed while another is there.
  std::vector<int32_t> candidates;
  for (size_t i = 0; i < pool.size(); ++i)
    if (eligible(i) && static_cast<int32_t>(i) != current) candidates.push_back(static_cast<int32_t>(i));
  if (candidates.empty()) {
    // Nothing else is left, so the task just claimed is repeated if it may be. A pool with one
    // repeatable task gives that task each time.
    if (current >= 0 && current < static_cast<int32_t>(pool.size()) && eligible(static_cast<size_t>(current)))
      return current;
    return -1;
  }
  // Indexed by the kind's number, which must lie in 0..4; RandomTaskInfo::Load refuses other
  // values.
  bool present[kRandomTaskObjectTypes] = {};
  for (int32_t i : candidates) present[static_cast<int32_t>(pool[static_cast<size_t>(i)].randomTaskObjectType)] = true;
  std::vector<int32_t> kinds;
  for (int32_t kind = 0; kind < kRandomTaskObjectTypes; ++kind)
    if (present[kind]) kinds.push_back(kind);
  // Drawing the kind first gives each kind the same chance however many tasks it has. With nine
  // boat tasks and one golden chest task as candidates, the chest comes up half the time and each
  // boat task once in 18. Range must exclude its upper end, since that is the list's size.
  const int32_t kind = kinds[static_cast<size_t>(random.Range(0, static_cast<int>(kinds.size())))];
  std::vector<int32_t> ofKind;
  for (int32_t i : candidates)
    if (static_cast<int32_t>(pool[static_cast<size_t>(i)].randomTaskObjectType) == kind) ofKind.push_back(i);
  return ofKind[static_cast<size_t>(random.Range(0, static_cast<int>(ofKind.size())))];
}

// Nothing sets the flag back, and it is saved at once. With a last id of 4, _currentTask arrives
// as 5: a pool of 8 starts at its task 5, a pool of 3 at its task 0.
void RandomTasksHandler::SwitchToRandom() {
  isRandomTask = true;
  SaveInt(Key(PropertiesKeys::IsRandomTask.data()), 1);
  // The first pool task follows on from the sequence's ids when the pool is that long.
  if (_currentTask < 0 || _currentTask >= static_cast<int32_t>(_randomTasks.size())) _currentTask = 0;
}

// Makes _currentTask point at a task the present mode can use, then saves it. With authored ids 0,
// 1 and 3, claiming 1 leads to 2, which is stepped over to 3; claiming 3 leads to 4, which is past
// the end and switches to random mode.
void RandomTasksHandler::ChooseNewTask() {
  if (!isRandomTask) {
    // An id no task has (a gap in the authored ids) is stepped over, never waited on.
    while (_currentTask <= _maxTasks && !HasSequenceId(_currentTask)) ++_currentTask;
    if (_currentTask < 0) _currentTask = 0;
    if (_currentTask > _maxTasks) SwitchToRandom();
  } else if (_currentTask < 0 || _currentTask >= static_cast<int32_t>(_randomTasks.size())) {
    _currentTask = 0;
  }
  SaveInt(Key(PropertiesKeys::CurrentRandomTask.data()), _currentTask);
}

// Runs each second because a line's level can rise without any of the events that this class
// listens to. UpdateUI then notices the change and lights the badge.
void RandomTasksHandler::CheckCurrentTask() {
  if (!_started) return;
  if (isRandomTask && (_currentTask < 0 || _currentTask >= static_cast<int32_t>(_randomTasks.size()))) {
    _currentTask = 0;
    SaveInt(Key(PropertiesKeys::CurrentRandomTask.data()), _currentTask);
  } else if (!isRandomTask && _currentTask > _maxTasks) {
    ChooseNewTask();
  }
  UpdateUI();
  // _badge has just been refreshed by UpdateUI, so the lesson is requested only while there is a
  // finished task to claim.
  if (_badge == 1)
    if (TutorialController* tutorial = TutorialController::Instance())
      tutorial->StartAdditional(TutorialController::kRandomTasksLesson, 1, _collectButton.Get());
}

// ---- claiming and counting --------------------------------------------------------------------

void RandomTasksHandler::SetCurrentTask(int32_t /*id*/) {
  // The button may still look ready from a second ago: the task itself decides.
  if (!_started || !IsCurrentComplete()) return;
  // Choosing the task is what the seasonal lesson teaches: every path of it is done.
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->FinishAdditional(TutorialController::kRandomTasksLesson);
  // Read before anything moves on, because CurrentReward follows _currentTask and would give the
  // next task's diamonds afterwards.
  const int32_t reward = CurrentReward();
  _currentRandomTaskCounter = 0;
  SaveInt(Key(PropertiesKeys::RandomTaskCount.data()), 0);
  if (isRandomTask) {
    RandomTaskInfo& task = _randomTasks[static_cast<size_t>(_currentTask)];
    // Marked as claimed before the draw, so that DrawPoolTask already leaves this task out if it
    // is a once-only one.
    task.isRewardCollect = true;
    SaveInt(PoolKey(_currentLevelIndex, _currentTask), 1);
    const int32_t next = DrawPoolTask(_randomTasks, _currentTask, _random);
    _currentTask = next < 0 ? 0 : next;
  } else {
    ++_currentTask;
  }
  ChooseNewTask();
  if (reward > 0) {
    if (GameController* game = GameController::Instance()) game->UpdateDiamonds(reward);
    if (GameUI* hud = GameUI::Instance()) hud->FlyDiamond();
  }
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Success");
  EventCounters::Of(GetWorld()).Add("randomTasksClaimed");
  // UpdateUI rewrites the texts only when the progress number differs from the one shown. The next
  // task may start at the same number, so the texts are also refreshed directly.
  UpdateUI();
  UpdateDescriptionInfo();
}

void RandomTasksHandler::Count(RandomTaskObjectType kind) {
  if (!_started) return;
  const RandomTaskInfo* task = CurrentCounting();
  if (!task || task->randomTaskObjectType != kind) return;
  // The counter may run past the count needed while the claim waits; the slider and the text cap
  // it, and the claim sets it back to 0.
  ++_currentRandomTaskCounter;
  SaveInt(Key(PropertiesKeys::RandomTaskCount.data()), _currentRandomTaskCounter);
  UpdateUI();
  UpdateDescriptionInfo();
}

// ---- the window -------------------------------------------------------------------------------

void RandomTasksHandler::SetBadge(bool on) {
  // The initial -1 equals neither 0 nor 1, so the first call sets both badge objects whatever
  // state the scene gave them.
  if (_badge == static_cast<int>(on)) return;
  _badge = on;
  if (engine::SceneObject* badge = indicatorIcon.Get()) badge->SetActive(on);
  if (engine::SceneObject* badge = _hudIndicatorIcon.Get()) badge->SetActive(on);
}

void RandomTasksHandler::UpdateUI() {
  const bool complete = IsCurrentComplete();
  SetBadge(complete);
  int32_t needed = 1, value = 0;
  if (const TaskInfo* upgrade = CurrentUpgrade()) {
    needed = upgrade->neededLevel;
    value = upgrade->CurrentLevel();
  } else if (const RandomTaskInfo* counting = CurrentCounting()) {
    needed = counting->neededLevel;
    value = _currentRandomTaskCounter;
  }
  // A line levelled up while the window is open: its texts follow, once per change.
  if (value != _shownValue) {
    _shownValue = value;
    UpdateDescriptionInfo();
  }
  for (auto& handle : _progressSliders)
    if (engine::Slider* bar = handle.Get()) {
      // The upper end is at least 1, so a goal that needs 0 does not give the slider an empty
      // range. A line at level 7 with 5 needed shows as 5 of 5.
      bar->SetRange(0.0f, static_cast<float>(std::max(1, needed)));
      bar->SetValueWithoutNotify(static_cast<float>(std::min(value, needed)));
    }
  if (_canClaim != static_cast<int>(complete)) {
    _canClaim = complete;
    if (engine::SceneObject* object = _collectButton.Get())
      if (engine::Button* button = object->GetComponent<engine::Button>()) button->SetInteractable(complete);
  }
}

// Rebuilds the panel's texts from the current task. Without one the icon is hidden, the
// description and level become empty and the reward reads "+0".
void RandomTasksHandler::UpdateDescriptionInfo() {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  std::string icon, description, level;
  if (const TaskInfo* upgrade = CurrentUpgrade()) {
    icon = upgrade->IconName();
    // The line's name is itself a localization key, so it is translated first and then put into
    // the translated sentence.
    description = texts.Localize(GameTexts::AchievementsUpgradeTo, texts.Localize(upgrade->LineName()), upgrade->neededLevel);
    level = fmt::format("{}/{}", std::min(upgrade->CurrentLevel(), upgrade->neededLevel), upgrade->neededLevel);
  } else if (const RandomTaskInfo* counting = CurrentCounting()) {
    icon = counting->icon;
    description = texts.Localize(counting->description, counting->neededLevel);
    level = fmt::format("{}/{}", std::min(_currentRandomTaskCounter, counting->neededLevel), counting->neededLevel);
  }
  if (engine::Image* image = _descriptionIcon.Get()) {
    image->Object().SetActive(!icon.empty());
    if (!icon.empty()) image->SetSprite(icon);
  }
  if (engine::Label* label = _descriptionText.Get()) label->SetText(description);
  if (engine::Label* label = _levelText.Get()) label->SetText(level);
  if (engine::Label* label = _rewardText.Get()) label->SetText(fmt::format("+{}", CurrentReward()));
}

void RandomTasksHandler::OnTaskListOpen() {
  UpdateUI();
  UpdateDescriptionInfo();
}

}  // namespace game
