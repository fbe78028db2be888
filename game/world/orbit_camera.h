// orbit_camera.h - the free camera: circles a picked target at 50 units, turned by one finger
// (or a mouse drag) and zoomed by two (or the mouse wheel).
//
//   auto* orbit = cameraObject->AddComponent<game::OrbitCamera>();   // next to a Camera
//   orbit->autoRotating = false;                 // the player turns it
//   orbit->ChangeTarget(group->GetHandle());     // ignored while isEnable is false
//
// Each frame, after all updates, while isEnable and a target is set:
//   - one moving pointer (and enableRotation, not autoRotating) sets the wanted turn speeds:
//     its movement in pixels times kPixelsToTouch, each axis clamped to -1..1, times
//     rotationSpeedTouch (half that for the pitch); any other touch state wants 0. While
//     autoRotating the wanted speeds keep what they were, so a set speed keeps it circling;
//   - yaw += velocityX, pitch -= velocityY, the pitch wrapped once into -360..360 and clamped
//     to _minAngleOffset.._maxAngleOffset;
//   - the camera looks along Euler (pitch, yaw, 0) from target + rotation x (0, 0, -50);
//   - the speeds ease toward the wanted ones by 2 x frame time (clamped to 0..1);
//   - two pointers zoom: the field of view grows by (previous distance - current distance)
//     x zoomSpeedTouch. A wheel notch (the mouse, or a pinch the window sends as a wheel)
//     narrows it by kWheelZoomDegrees. Both are kept within CamZoomMin..CamZoomMax.
// At start it looks at its target and, when the view is wider than CamZoomMax, narrows it
// to CamZoomMax in 1 s.
//
// Picking: bound to the touch camera's onPick; a hit on an object tagged "PickableItem"
// becomes the target (while isEnable). Anything else is ignored.
//
// Authored fields: the names below, plus "target" (an object), "touchCamera" (whose picks it
// follows; found on its own object when not authored).
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/physics/collider.h"
#include "engine/signal/signal.h"

namespace engine {
class Camera;
class TouchCamera;
}  // namespace engine

namespace game {

class OrbitCamera : public engine::Component {
 public:
  static constexpr float kOrbitDistance = 50.0f;
  static constexpr float kPixelsToTouch = 0.1f;    // a 10-pixel move counts as a full swipe
  static constexpr float kWheelZoomDegrees = 4.0f;  // field of view per wheel notch
  static constexpr const char* kPickableTag = "PickableItem";

  bool enableRotation = true;
  bool isEnable = true;
  bool autoRotating = true;
  engine::Handle<engine::SceneObject> target;
  float _minAngleOffset = -20.0f;  // pitch limits, degrees
  float _maxAngleOffset = 10.0f;
  float rotationSpeedTouch = 5.0f;
  float zoomSpeedTouch = 0.5f;
  float CamZoomMin = 5.0f;
  float CamZoomMax = 110.0f;
  engine::Handle<engine::TouchCamera> touchCamera;

  float rotationYAxis = 0.0f;  // degrees
  float rotationXAxis = 0.0f;
  float velocityX = 0.0f;      // degrees per frame, easing toward newVelocityX
  float newVelocityX = 0.0f;
  float velocityY = 0.0f;
  float newVelocityY = 0.0f;

  // Ignored while isEnable is false or for an empty target; otherwise the camera turns to it.
  void ChangeTarget(engine::Handle<engine::SceneObject> newTarget);
  void OnPickItem(const engine::RaycastHit& hitInfo);
  float FieldOfView() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;

 private:
  // A pointer held down, as the frame's events leave it.
  struct Finger {
    int id = -1;
    glm::vec2 position{0.0f};
    glm::vec2 movement{0.0f};  // since the last frame
  };
  void ReadPointers();
  void ReadTouchTurn();
  void Place();
  void ReadZoom();
  void SetFieldOfView(float degrees);

  engine::Handle<engine::Camera> _camera;
  std::array<Finger, 2> _fingers;  // the first two pointers down; further ones are ignored
  int _fingerCount = 0;
  float _wheelNotches = 0.0f;      // this frame's wheel, mouse or window pinch
  engine::SubscriptionId _pickSubscription = 0;
};

}  // namespace game
