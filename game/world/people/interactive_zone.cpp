// interactive_zone.cpp - handing out free standing points.
#include "game/world/people/interactive_zone.h"

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "game/world/people/way_point_handler.h"

namespace game {

// Hands out standing points by walking the list from its start and taking the first live, enabled
// and unlocked one; it is locked before it is returned, so the next caller gets another.
void InteractiveZone::Load(engine::Fields& f) { f.RefList("_pathPoints", _pathPoints); }

engine::SceneObject* InteractiveZone::GetRandomPathPoint(float time) {
  for (const auto& handle : _pathPoints) {
    WayPointHandler* point = handle.Get();
    if (!point || point->isLocked || !point->IsActiveAndEnabled()) continue;
    point->isLocked = true;
    point->SetEnable(time);
    return &point->Object();
  }
  return nullptr;
}

}  // namespace game
