// bot_area.cpp - drawing a point of a movement area.
#include "game/world/bots/bot_area.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"

namespace game {

void BotArea::Load(engine::Fields& f) { f.RefList("_pathPoints", _pathPoints); }

engine::SceneObject* BotArea::GetPathPoint() { return GetPathPoint(engine::Random::Default()); }

engine::SceneObject* BotArea::GetPathPoint(engine::Random& random) {
  const int count = static_cast<int>(_pathPoints.size());
  if (count > 0) {
    // The upper bound of an integer draw is never drawn, so the whole count is the bound:
    // otherwise the last point of every area would stand empty forever.
    const int first = random.Range(0, count);
    for (int step = 0; step < count; ++step)
      if (engine::SceneObject* point = _pathPoints[(first + step) % count].Get()) return point;
  }
  if (!reportedEmpty_) {
    reportedEmpty_ = true;
    engine::Log::Error(fmt::format("BotArea \"{}\": no path points, its walkers stay where they are", Object().Name()));
  }
  return nullptr;
}

}  // namespace game
