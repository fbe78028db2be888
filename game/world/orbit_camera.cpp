// orbit_camera.cpp - the free camera's orbit.
#include "game/world/orbit_camera.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/camera.h"
#include "engine/camera/touch_camera.h"
#include "engine/object/euler.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/input.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"

namespace game {

void OrbitCamera::Load(engine::Fields& f) {
  enableRotation = f.Bool("enableRotation", enableRotation);
  isEnable = f.Bool("isEnable", isEnable);
  autoRotating = f.Bool("autoRotating", autoRotating);
  f.Ref("target", target);
  f.Ref("touchCamera", touchCamera);
  _minAngleOffset = f.Float("_minAngleOffset", _minAngleOffset);
  _maxAngleOffset = f.Float("_maxAngleOffset", _maxAngleOffset);
  rotationSpeedTouch = f.Float("rotationSpeedTouch", rotationSpeedTouch);
  zoomSpeedTouch = f.Float("zoomSpeedTouch", zoomSpeedTouch);
  CamZoomMin = f.Float("CamZoomMin", CamZoomMin);
  CamZoomMax = f.Float("CamZoomMax", CamZoomMax);
  // SetFieldOfView clamps between these two, and std::clamp needs the lower bound not to exceed
  // the upper. Raising the maximum leaves a single permitted field of view.
  if (CamZoomMax < CamZoomMin) {
    f.Fail("CamZoomMax", "is below CamZoomMin");
    CamZoomMax = CamZoomMin;
  }
}

void OrbitCamera::OnStart() {
  ChangeTarget(target);
  _camera = engine::HandleTo(Object().GetComponent<engine::Camera>());
  // A view wider than the limit is eased down to CamZoomMax instead of jumping there at the first
  // zoom input.
  if (engine::Camera* view = _camera.Get(); view && view->fieldOfView > CamZoomMax)
    engine::TweenManager::Of(GetWorld())
        .Float(view, [view] { return view->fieldOfView; }, [view](float v) { view->fieldOfView = v; }, CamZoomMax,
               1.0f);
}

void OrbitCamera::OnEnable() {
  if (!touchCamera) touchCamera = engine::HandleTo(Object().GetComponent<engine::TouchCamera>());
  if (engine::TouchCamera* touch = touchCamera.Get())
    _pickSubscription = touch->onPick.Subscribe(Lifetime(), [this](const engine::RaycastHit& hit) { OnPickItem(hit); });
  // Forgets fingers tracked before a disable: their Up events may have gone unread, and a leftover
  // entry would be counted as a finger still down.
  _fingerCount = 0;
}

void OrbitCamera::OnDisable() {
  if (engine::TouchCamera* touch = touchCamera.Get()) touch->onPick.Unsubscribe(_pickSubscription);
  _pickSubscription = 0;
}

void OrbitCamera::ChangeTarget(engine::Handle<engine::SceneObject> newTarget) {
  // An empty handle keeps the old target.
  if (!isEnable || !newTarget) return;
  target = newTarget;
  // This only turns the camera; Place moves it into orbit on the next late frame, setting the
  // rotation from the stored angles.
  Object().LookAt(target->Position());
}

void OrbitCamera::OnPickItem(const engine::RaycastHit& hitInfo) {
  if (!isEnable || !hitInfo.object || hitInfo.object->Tag() != kPickableTag) return;
  ChangeTarget(hitInfo.object->GetHandle());
}

float OrbitCamera::FieldOfView() const {
  const engine::Camera* view = _camera.Get();
  return view ? view->fieldOfView : 0.0f;
}

// ---- each frame ----

void OrbitCamera::OnLateFrame() {
  // Runs even when the orbit is off or has no target, so that presses and lifts in the meantime
  // still keep the finger list right.
  ReadPointers();
  if (!isEnable || !target) return;
  ReadTouchTurn();
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  if (rotationXAxis < -360.0f) rotationXAxis += 360.0f;
  if (rotationXAxis > 360.0f) rotationXAxis -= 360.0f;
  rotationXAxis = std::clamp(rotationXAxis, _minAngleOffset, _maxAngleOffset);
  Place();
  // The velocity closes a share of the gap each frame: at 0.02 s the share is 0.04, so a wanted 5
  // gives 0.2 after the first frame. The cap at 1 stops a frame longer than half a second from
  // overshooting. Place has already run, so the new velocity shows one frame later.
  const float ease = std::clamp(2.0f * GetWorld().GetClock().DeltaTime(), 0.0f, 1.0f);
  velocityX += (newVelocityX - velocityX) * ease;
  velocityY += (newVelocityY - velocityY) * ease;
  ReadZoom();
}

void OrbitCamera::ReadPointers() {
  // Movement covers one frame only, while positions carry over; clearing before the early return
  // leaves no stale drag.
  for (int i = 0; i < _fingerCount; ++i) _fingers[static_cast<size_t>(i)].movement = glm::vec2(0.0f);
  _wheelNotches = 0.0f;
  const auto* input = GetWorld().FindService<engine::PointerInput>();
  if (!input) return;
  for (const engine::PointerEvent& event : input->Events()) {
    if (event.kind == engine::PointerEvent::Wheel) {
      // A window pinch repeats what two tracked fingers already tell.
      if (!event.pinch || _fingerCount < 2) _wheelNotches += event.wheelDelta;
      continue;
    }
    int index = -1;
    for (int i = 0; i < _fingerCount; ++i)
      if (_fingers[static_cast<size_t>(i)].id == event.id) index = i;
    if (event.kind == engine::PointerEvent::Down) {
      // A repeated Down of a tracked id is ignored, as is a finger beyond the array's size.
      if (index < 0 && _fingerCount < static_cast<int>(_fingers.size()))
        _fingers[static_cast<size_t>(_fingerCount++)] = {event.id, event.position, glm::vec2(0.0f)};
    } else if (index >= 0 && event.kind == engine::PointerEvent::Move) {
      Finger& finger = _fingers[static_cast<size_t>(index)];
      // Several moves in one frame add up: x going 10, 14, 20 gives a movement of 10.
      finger.movement += event.position - finger.position;
      finger.position = event.position;
    } else if (index >= 0 && event.kind == engine::PointerEvent::Up) {
      // Closes the gap so that live fingers fill the slots from 0, where ReadTouchTurn and
      // ReadZoom look. When the first of two lifts, the second moves to slot 0 and can turn the
      // camera alone.
      for (int i = index; i + 1 < _fingerCount; ++i) _fingers[static_cast<size_t>(i)] = _fingers[static_cast<size_t>(i + 1)];
      --_fingerCount;
    }
  }
}

void OrbitCamera::ReadTouchTurn() {
  // The wanted velocity is left as it stands, so the orbit keeps turning at that pace.
  if (autoRotating) return;
  const Finger& finger = _fingers[0];
  // A finger held still also sets the wanted velocity to zero, and the turn eases out instead of
  // stopping dead.
  if (_fingerCount == 1 && enableRotation && finger.movement != glm::vec2(0.0f)) {
    const float dx = std::clamp(finger.movement.x * kPixelsToTouch, -1.0f, 1.0f);
    // Screen y grows downward; dragging up should look down on the island.
    const float dy = std::clamp(-finger.movement.y * kPixelsToTouch, -1.0f, 1.0f);
    newVelocityX = dx * rotationSpeedTouch;
    newVelocityY = dy * rotationSpeedTouch * 0.5f;
  } else {
    newVelocityX = 0.0f;
    newVelocityY = 0.0f;
  }
}

void OrbitCamera::Place() {
  const glm::quat rotation = engine::EulerDegreesToRotation({rotationXAxis, rotationYAxis, 0.0f});
  Object().SetRotation(rotation);
  // Steps back from the target along the camera's own forward, which keeps the target in the
  // middle of the view at a constant distance.
  Object().SetPosition(target->Position() + rotation * glm::vec3(0.0f, 0.0f, -kOrbitDistance));
}

void OrbitCamera::ReadZoom() {
  engine::Camera* view = _camera.Get();
  if (!view) return;
  float change = -_wheelNotches * kWheelZoomDegrees;
  if (_fingerCount == 2) {
    const Finger& a = _fingers[0];
    const Finger& b = _fingers[1];
    // Taking this frame's movement off gives where the fingers were. Spreading from 100 to 150
    // pixels changes the view by -50 times zoomSpeedTouch, narrowing it for a positive speed.
    const float previous = glm::length((a.position - a.movement) - (b.position - b.movement));
    const float current = glm::length(a.position - b.position);
    change += (previous - current) * zoomSpeedTouch;
  }
  // Without zoom input nothing is clamped, so the easing begun in OnStart can run from above
  // CamZoomMax.
  if (change != 0.0f) SetFieldOfView(view->fieldOfView + change);
}

void OrbitCamera::SetFieldOfView(float degrees) {
  if (engine::Camera* view = _camera.Get()) view->fieldOfView = std::clamp(degrees, CamZoomMin, CamZoomMax);
}

}  // namespace game
