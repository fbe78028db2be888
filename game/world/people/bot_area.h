// bot_area.h - the ground a group's people wander over: a list of authored points.
//
//   { "type": "BotArea", "_pathPoints": ["camp_area/0", "camp_area/1", "camp_area/2"] }
//   engine::SceneObject* next = area->GetPathPoint();
//
// Every point of the list can be drawn, the last one too (an older habit of never drawing the
// last point left the end of every list unvisited). An area with no live points gives null,
// with an error line, and its people stand.
#pragma once

#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace game {

class BotArea : public engine::Component {
 public:
  std::vector<engine::Handle<engine::SceneObject>> _pathPoints;

  // A point drawn uniformly from the whole list; points that are gone are skipped.
  engine::SceneObject* GetPathPoint();

  void Load(engine::Fields& fields) override;
};

}  // namespace game
