// group_requirement.h - a lock on a group: it waits until another group or level part has
// reached a level.
//
// A requirement names one target (a group or a level part). It applies while the level being
// tested is at most levelUnlock, and it is met once the target's currentLevel has reached
// requiredLevel. The lock test and the lock text walk a group's requirements in order (see
// GroupHandler::isLevelLocked and GroupHandler::LevelRequirements).
//
// In a scene file, inside a GroupHandler:
//   "groupRequirements": [ { "levelPartHandler": "part_meadow", "requiredLevel": 2, "levelUnlock": 1000 },
//                          { "groupHandler": "huts_small", "requiredLevel": 5, "levelUnlock": 3 } ]
#pragma once

#include <cstdint>

#include "engine/object/handle.h"

namespace game {

class LevelPartHandler;
class GroupHandler;

struct GroupRequirement {
  engine::Handle<LevelPartHandler> levelPartHandler;  // the target when it is a level part
  engine::Handle<GroupHandler> groupHandler;          // the target when it is a group
  int32_t requiredLevel = 0;  // the target's level (its own, not its line's) that meets it
  int32_t levelUnlock = 0;    // the highest level of the locked group this requirement holds at
};

}  // namespace game
