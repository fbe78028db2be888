// nav_surface.h - the authored walkable area of a scene: hands its grid settings to the
// World's NavWorld while it is live, and takes the grid away when it stops.
//
//   { "type": "NavSurface", "boundsMin": [-30, -30], "boundsMax": [30, 30], "cellSize": 0.5,
//     "agentRadius": 0.3, "agentHeight": 1.8, "maxSlope": 40, "maxStep": 0.4,
//     "walkableLayers": [0], "obstacleLayers": [8, 9] }
//
// Layer lists name layers 0..31; an absent walkable list means every layer, an absent
// obstacle list means none. A layer outside 0..31 fails the load (it could never match).
#pragma once

#include "engine/nav/nav_grid.h"
#include "engine/object/component.h"

namespace engine {

class NavSurface : public Component {
 public:
  NavGridSettings settings;

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
