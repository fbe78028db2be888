// task_item.cpp - a row of the tasks window.
#include "game/features/tasks/task_item.h"

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/features/tasks/rewarded_tasks_manager.h"

namespace game {

// Draws one task row from values passed in, and hands a press of its claim button to the manager's
// OpenReward with the row's id. SetNewInfo and SetIcon only write to the widgets, so the row
// stores no progress of its own.
void TaskItem::Load(engine::Fields& f) {
  f.Ref("getButton", getButton);
  f.Ref("disableButton", disableButton);
  f.Ref("_progressSlider", _progressSlider);
  f.Ref("_taskText", _taskText);
  f.Ref("_currenTaskLevelText", _currenTaskLevelText);
  f.RefList("_rewardCountText", _rewardCountText);
  f.Ref("_icon", _icon);
  id = f.Int("id", id);
}

void TaskItem::OnStart() {
  if (_bound) return;
  engine::SceneObject* object = getButton.Get();
  engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
  if (!button) return;
  // Set only once a button was found, so a start without one leaves a later start free to bind,
  // and a bound row never subscribes twice.
  _bound = true;
  button->onClick.Subscribe(Lifetime(), [this] { GetReward(); });
}

void TaskItem::SetNewInfo(bool canGet, int32_t maxvalue, int32_t value, std::string_view text,
                          std::string_view currentTaskLevel, std::string_view rewardText) {
  if (engine::SceneObject* button = getButton.Get()) button->SetActive(canGet);
  if (engine::SceneObject* button = disableButton.Get()) button->SetActive(!canGet);
  if (engine::Slider* bar = _progressSlider.Get()) {
    // A needed level of 0 or less would leave the bar no width, so its range is then 0 to 1.
    bar->SetRange(0.0f, static_cast<float>(maxvalue > 0 ? maxvalue : 1));
    bar->SetValueWithoutNotify(static_cast<float>(value));
  }
  if (engine::Label* label = _taskText.Get()) label->SetText(text);
  if (engine::Label* label = _currenTaskLevelText.Get()) label->SetText(currentTaskLevel);
  for (auto& handle : _rewardCountText)
    if (engine::Label* label = handle.Get()) label->SetText(rewardText);
  // Each claimable row goes above those placed before it: filling rows 0, 1, 2 with 0 and 2
  // claimable gives the order 2, 0, 1.
  if (canGet) Object().SetAsFirstSibling();
}

void TaskItem::SetIcon(std::string_view sprite) {
  engine::Image* image = _icon.Get();
  if (!image) return;
  image->Object().SetActive(!sprite.empty());
  if (!sprite.empty()) image->SetSprite(sprite);
}

void TaskItem::GetReward() {
  if (RewardedTasksManager* manager = _rewardedTasksManager.Get()) manager->OpenReward(id);
}

}  // namespace game
