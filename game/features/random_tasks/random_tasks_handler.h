// random_tasks_handler.h - one task at a time in the random tasks window (window 7): first an
// authored sequence of goals by id, then goals drawn from a pool for as long as the game runs.
//
//   RandomTasksHandler* tasks = RandomTasksHandler::Instance();
//   tasks->IsCurrentComplete();       // the badge and the claim button follow this
//   tasks->SetCurrentTask(0);         // the claim button: pays, then the next task
//
// Sequence: ids 0 .. _maxTasks, one after another. The task of an id is the upgrade goal
// (_tasks, a line must reach a level) with that id, else the counting goal (_additionTasks)
// with it; an id that no task has is stepped over. Past the last id the handler switches to
// random mode for good and draws from _randomTasks: a kind among the five (coin bubbles,
// golden and silver chests, boats, surprise boxes) that the pool holds, then a task of that
// kind, never a claimed once-only task, and not the task just claimed while another remains.
//
// Counting goals advance on the event hub's events, one each, and only for the current task's
// own kind. A claim pays the task's diamonds only when the task is complete at that moment,
// so a stale button can't claim an unfinished goal; the counter then starts again at 0.
//
// Saved keys ({L} = the location index, always written; {i} = a pool index):
//   "isRandomTask"{L}               1 in random mode
//   "_currentRandomTask"{L}         the id (sequence) or pool index (random mode)
//   "_currentRandomTaskCounter"{L}  the counting goal's progress
//   "random_random_taskid"{L}"_"{i} 1 once pool task i is claimed (the separator keeps
//                                   location 1's task 12 apart from location 11's task 2)
// Each is written when its value changes.
//
// Counter: "randomTasksClaimed".
//
// Authored fields (component "RandomTasksHandler"): "indicatorIcon", "_hudIndicatorIcon"
// (badges), "_descriptionIcon", "_progressSliders", "_descriptionText", "_levelText",
// "_rewardText", "_collectButton", "_tasks" (TaskInfo records), "_additionTasks",
// "_randomTasks" (RandomTaskInfo records), "_currentLevelIndex" (default: the controller's).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/random/random.h"
#include "engine/signal/signal.h"
#include "engine/time/routine.h"
#include "game/features/random_tasks/random_task_info.h"
#include "game/features/tasks/task_info.h"

namespace engine {
class Image;
class Label;
class Slider;
}  // namespace engine

namespace game {

class RandomTasksHandler : public engine::Component {
 public:
  static constexpr float kFirstCheck = 1.5f;  // seconds after the start
  static constexpr float kCheckEvery = 1.0f;

  static RandomTasksHandler* Instance();

  // ---- authored ----
  engine::Handle<engine::SceneObject> indicatorIcon, _hudIndicatorIcon;
  engine::Handle<engine::Image> _descriptionIcon;
  std::vector<engine::Handle<engine::Slider>> _progressSliders;
  engine::Handle<engine::Label> _descriptionText, _levelText, _rewardText;
  engine::Handle<engine::SceneObject> _collectButton;
  std::vector<TaskInfo> _tasks;
  std::vector<RandomTaskInfo> _additionTasks;
  std::vector<RandomTaskInfo> _randomTasks;
  int32_t _currentLevelIndex = 0;  // 0: the game controller's

  // ---- operations ----
  // The claim button (the argument is ignored): pays and moves on when the task is complete.
  void SetCurrentTask(int32_t id);
  void CheckCurrentTask();
  void UpdateDescriptionInfo();
  void OnTaskListOpen();
  void OnTaskListClose() {}
  // One of a kind was collected (the event hub's events call this).
  void Count(RandomTaskObjectType kind);

  // ---- reads ----
  bool IsRandomTask() const { return isRandomTask; }
  int32_t CurrentTask() const { return _currentTask; }
  int32_t Counter() const { return _currentRandomTaskCounter; }
  int32_t MaxTasks() const { return _maxTasks; }
  bool IsCurrentComplete() const;
  // The current task's reward (0 without one).
  int32_t CurrentReward() const;

  // A pool index to play next: a kind the eligible tasks hold, uniformly, then one of its
  // tasks. `current` (the task just claimed) is drawn only when nothing else is eligible;
  // -1 when the pool has no eligible task at all.
  static int32_t DrawPoolTask(const std::vector<RandomTaskInfo>& pool, int32_t current, engine::Random& random);
  static std::string PoolKey(int32_t locationIndex, int32_t poolIndex);

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The current task as one of the two kinds (at most one is set).
  const TaskInfo* CurrentUpgrade() const;
  const RandomTaskInfo* CurrentCounting() const;
  bool HasSequenceId(int32_t id) const;
  void ChooseNewTask();
  void SwitchToRandom();
  void UpdateUI();
  void SetBadge(bool on);
  void SaveInt(const std::string& key, int32_t value);
  std::string Key(const char* base) const;
  engine::Routine Checks();

  int32_t _currentTask = 0;
  int32_t _maxTasks = -1;
  bool isRandomTask = false;
  int32_t _currentRandomTaskCounter = 0;
  int _badge = -1;     // as last set (-1: not yet)
  int _canClaim = -1;  // the claim button as last set
  int32_t _shownValue = -1;  // the progress the panel's texts show
  bool _started = false;
  std::vector<std::pair<engine::Signal<>*, engine::SubscriptionId>> _subscriptions;
  engine::Random _random{0x7A5C};
};

}  // namespace game
