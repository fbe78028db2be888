// veltrano_manager.h - one persistent helper object per world on which plain objects (the
// mediation) run their routines and timers.
//
//   VeltranoManager::Helper* helper = VeltranoManager::InstantateHelper(world);
//   helper->StartRoutine(ConnectRoutine());
//
// The helper is the object "[VeltranoManager]" in the persistent scene, so its routines go on
// across scene loads and stop with the world.
#pragma once

#include "engine/object/component.h"

namespace engine {
class World;
}

namespace game {

class VeltranoManager {
 public:
  class Helper final : public engine::Component {
   protected:
    void OnCreate() override;
    void OnStart() override;
  };

  // The world's helper, or null.
  static Helper* helper(engine::World& world);
  // Makes the helper when the world has none; returns it either way.
  static Helper* InstantateHelper(engine::World& world);
};

}  // namespace game
