// task_info.h - one authored upgrade goal: bring a group line to a level.
//
// The rewarded tasks list these (each pays diamonds once); the random tasks use the same
// record for the upgrade goals of their sequence. In a scene file a task is
//   { "groupController": "line_beach", "id": 0, "neededLevel": 5, "rewardDiamond": 5 }
// ("icon" is an optional sprite name; the line's own icon is used when it is empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/handle.h"

namespace engine {
class Fields;
}

namespace game {

class GroupController;
class TaskItem;

struct TaskInfo {
  engine::Handle<TaskItem> taskItem;                // the row built for it (rewarded tasks only)
  engine::Handle<GroupController> groupController;  // the line whose currentLevel counts
  int32_t id = 0;
  int32_t neededLevel = 0;
  int32_t rewardDiamond = 0;
  bool isRewardCollect = false;  // claimed already (rewarded tasks keep it saved)
  std::string icon;

  // The line's level now; 0 when the line is gone.
  int32_t CurrentLevel() const;
  bool IsComplete() const { return CurrentLevel() >= neededLevel; }
  // The line's localization key ("" without a line) and its icon when the task names none.
  std::string LineName() const;
  std::string IconName() const;

  // Reads one record; its references are filled when the scene's objects all exist, so the
  // record must already sit where it will stay (size the list before reading).
  void Load(engine::Fields& record);
};

}  // namespace game
