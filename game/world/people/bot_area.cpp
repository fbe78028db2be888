// bot_area.cpp - drawing a point to wander to.
#include "game/world/people/bot_area.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"

namespace game {

void BotArea::Load(engine::Fields& f) { f.RefList("_pathPoints", _pathPoints); }

engine::SceneObject* BotArea::GetPathPoint() {
  const int count = static_cast<int>(_pathPoints.size());
  if (count > 0) {
    // Start at a drawn index and take the first point still there, so a destroyed point does
    // not leave its people standing.
    const int first = engine::Random::Default().Range(0, count);
    for (int i = 0; i < count; ++i) {
      if (engine::SceneObject* point = _pathPoints[(first + i) % count].Get()) return point;
    }
  }
  engine::Log::Error(fmt::format("BotArea \"{}\": no path points to wander to", Object().Name()));
  return nullptr;
}

}  // namespace game
