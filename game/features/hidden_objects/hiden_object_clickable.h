// hiden_object_clickable.h - a gift placed on the island: a tap collects it.
//
// Sits on the gift's template. While out, a small screen marker (the controller's marker
// template, a button) follows it, so a finger (or the bot) finds it; the gift itself is also
// tapped through the touch camera's pick on its colliders. Collected once: a burst, the
// controller counts it, and the gift goes back to the pool (its point is free again).
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class SceneObject;
}

namespace game {

class HidenObjectController;

class HidenObjectClickable final : public engine::Component {
 public:
  static constexpr float kMarkerLift = 1.2f;  // world units above the gift the marker sits

  void Place(HidenObjectController& controller, int32_t typeID);
  void TakeReward();
  bool IsCollected() const { return _isCollected; }
  int32_t TypeID() const { return _typeID; }
  engine::SceneObject* Marker() const { return _marker.Get(); }

 protected:
  void OnStart() override;
  void OnLateFrame() override;
  void OnDisable() override;

 private:
  void DropMarker();

  engine::Handle<HidenObjectController> _hidenObjectController;
  engine::Handle<engine::SceneObject> _marker;
  int32_t _typeID = 0;
  bool _isCollected = false;
};

}  // namespace game
