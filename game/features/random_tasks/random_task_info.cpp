// random_task_info.cpp - the counting goal record.
#include "game/features/random_tasks/random_task_info.h"

#include <fmt/format.h>

#include "engine/scene/fields.h"

namespace game {

// Fills a goal from one scene record, with the field's present value standing in for an absent
// key. The kind is range-checked before the cast because DrawPoolTask indexes an array with it: 5
// is reported through Fail and leaves the kind unchanged.
void RandomTaskInfo::Load(engine::Fields& record) {
  const int32_t kind = record.Int("randomTaskObjectType", 0);
  if (kind < 0 || kind >= kRandomTaskObjectTypes)
    record.Fail("randomTaskObjectType", fmt::format("{} is not a kind (0..{})", kind, kRandomTaskObjectTypes - 1));
  else
    randomTaskObjectType = static_cast<RandomTaskObjectType>(kind);
  id = record.Int("id", id);
  neededLevel = record.Int("neededLevel", neededLevel);
  rewardDiamond = record.Int("rewardDiamond", rewardDiamond);
  canRewardCollect = record.Bool("canRewardCollect", canRewardCollect);
  icon = record.String("icon", icon);
  description = record.String("description", description);
}

}  // namespace game
