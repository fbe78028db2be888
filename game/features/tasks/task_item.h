// task_item.h - one row of the tasks window, a copy of the "ui/TaskRow" template.
//
//   row->SetNewInfo(true, 10, 12, "Upgrade Beach to level 10", "Beach level 12", "+5");
//
// A complete task shows its claim button ("GetButton") and moves to the top of the list; an
// open one shows the greyed "DisableButton" with a clock, so the state never rests on colour
// alone. The claim button opens the task reward popup for this row's task.
//
// Authored fields (component "TaskItem", references inside the template): "getButton",
// "disableButton", "_progressSlider", "_taskText", "_currenTaskLevelText", "_rewardCountText"
// (a list of labels), "_icon". The manager sets "id" and "_rewardedTasksManager" when it
// builds the row.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Image;
class Label;
class Slider;
}  // namespace engine

namespace game {

class RewardedTasksManager;

class TaskItem : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> getButton, disableButton;
  engine::Handle<engine::Slider> _progressSlider;
  engine::Handle<engine::Label> _taskText, _currenTaskLevelText;
  std::vector<engine::Handle<engine::Label>> _rewardCountText;
  engine::Handle<engine::Image> _icon;
  engine::Handle<RewardedTasksManager> _rewardedTasksManager;
  int32_t id = 0;  // the row's task in the manager's list

  void SetNewInfo(bool canGet, int32_t maxvalue, int32_t value, std::string_view text, std::string_view currentTaskLevel,
                  std::string_view rewardText);
  void SetIcon(std::string_view sprite);
  // The claim button: the reward popup for this task.
  void GetReward();

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;

 private:
  bool _bound = false;
};

}  // namespace game
