// interactive_zone.h - a work place or a home: standing points people take while they work or
// sleep there.
//
//   { "type": "InteractiveZone", "_pathPoints": ["camp_work/0", "camp_work/1"] }
//   if (engine::SceneObject* spot = zone->GetRandomPathPoint(20)) Go(spot);
//
// Each point carries a WayPointHandler. The zone counts only while its object is active in
// the scene (a home that belongs to a stage not yet shown is no home).
#pragma once

#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace game {

class WayPointHandler;

class InteractiveZone : public engine::Component {
 public:
  std::vector<engine::Handle<WayPointHandler>> _pathPoints;

  // The first point, in list order, that is not locked: locks it for `time` seconds and
  // returns its object. Null when every point is taken (or the zone has none).
  engine::SceneObject* GetRandomPathPoint(float time);

  void Load(engine::Fields& fields) override;
};

}  // namespace game
