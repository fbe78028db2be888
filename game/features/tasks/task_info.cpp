// task_info.cpp - the upgrade goal record.
#include "game/features/tasks/task_info.h"

#include "engine/scene/fields.h"
#include "game/core/group_controller.h"
#include "game/features/tasks/task_item.h"

namespace game {

// Reads a goal's level, name and icon from its group line at each call, so the answers follow the
// line's upgrades. A line that is gone gives level 0 and empty strings, and an icon set on the
// record wins over the line's own.
int32_t TaskInfo::CurrentLevel() const {
  const GroupController* line = groupController.Get();
  return line ? line->currentLevel : 0;
}

std::string TaskInfo::LineName() const {
  const GroupController* line = groupController.Get();
  return line && line->groupSettings ? line->groupSettings->_name : std::string();
}

std::string TaskInfo::IconName() const {
  if (!icon.empty()) return icon;
  const GroupController* line = groupController.Get();
  return line && line->groupSettings ? line->groupSettings->_icon : std::string();
}

// Each field's present value is passed along as the fallback for its key.
void TaskInfo::Load(engine::Fields& record) {
  record.Ref("groupController", groupController);
  id = record.Int("id", id);
  neededLevel = record.Int("neededLevel", neededLevel);
  rewardDiamond = record.Int("rewardDiamond", rewardDiamond);
  icon = record.String("icon", icon);
}

}  // namespace game
