// way_point_handler.h - one standing place of a work place or a home, taken for a while.
//
//   if (!point->isLocked) { point->isLocked = true; point->SetEnable(15); }   // free in 15 s
//
// Two people never pick the same point at once: the zone hands out the first free one and
// locks it; the lock lifts by itself after the given time. A point whose object is switched
// off loses its pending release, so it comes back unlocked.
#pragma once

#include "engine/object/component.h"

namespace game {

class WayPointHandler : public engine::Component {
 public:
  bool isLocked = false;

  // Unlocks the point `time` game seconds from now (at once for a time not above zero). A
  // second call replaces the first, so the later release wins.
  void SetEnable(float time);

 protected:
  void OnDisable() override;

 private:
  engine::TimerId release_ = 0;
};

}  // namespace game
