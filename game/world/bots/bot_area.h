// bot_area.h - a movement area: the authored points that figures wander between.
//
//   { "type": "BotArea", "_pathPoints": ["pt_well", "pt_fire", "pt_hut"] }
//   engine::SceneObject* next = area->GetPathPoint();   // any one of them, null when none
//
// Every point of the list can be drawn (an area of one point always gives that point). An
// area with no live point logs once and gives null, so the walker keeps where it is.
#pragma once

#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Random;
class SceneObject;
}  // namespace engine

namespace game {

class BotArea : public engine::Component {
 public:
  std::vector<engine::Handle<engine::SceneObject>> _pathPoints;

  // A point drawn uniformly from the whole list (skipping points that were destroyed).
  engine::SceneObject* GetPathPoint();
  engine::SceneObject* GetPathPoint(engine::Random& random);

  void Load(engine::Fields& fields) override;

 private:
  bool reportedEmpty_ = false;  // the "no points" line was logged
};

}  // namespace game
