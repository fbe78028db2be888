// touch_camera.h - pan, pinch and wheel zoom, taps that pick, and camera flights.
//
//   auto* touch = cameraObject->AddComponent<engine::TouchCamera>();   // next to a Camera
//   touch->SetBounds({-40, -60}, {40, 20});        // x and z of the ground plane
//   touch->onPick.Subscribe(owner, [](const engine::RaycastHit& hit) { ... });
//   touch->FlyTo(target, rotation, 1.0f, {}, [this] { touch->SetEnabled(true); });
//
// Input: every frame the component reads the world's PointerInput service (turn that off with
// readPointerInput and feed HandlePointer yourself). Mouse and fingers are the same:
// - one pointer pans: once it has moved more than tapMaxMovement pixels from where it went down,
//   the point of the pan plane under it stays under it ("grab" panning);
// - two pointers pinch: tan(fieldOfView / 2) scales with the inverse of the finger distance;
//   a third finger is ignored; lifting one of two goes back to panning without a jump;
// - a wheel notch divides tan(fieldOfView / 2) by wheelZoomFactor (positive notches zoom in).
//   Pinch wheels from the window are ignored while two fingers are tracked here, so a pinch
//   never counts twice;
// - a tap (one pointer, down and up within tapMaxMovement pixels and tapMaxSeconds real
//   seconds) casts a ray through the camera and raises onPick with the nearest collider hit on
//   pickLayers (nothing is raised when the ray hits nothing).
// SetLockedArea() / SetBlockTouch() mark the running gesture (or, between gestures, the next
// one) as not the camera's: it neither pans, zooms nor picks until every pointer is up. The
// interface calls them when a press lands on a control; or set isOverInterface, asked at every
// first press, and a press it answers true for locks its gesture the same way.
//
// Zoom is the Camera's field of view, kept within [minZoom, maxZoom] degrees.
//
// Pan bounds: the pan plane is the ground reference plane (bounds in world x and z) or the
// vertical one (bounds in x and y). The camera position is kept so that its view centre (where
// its forward ray meets the pan plane) lies inside the bounds. RecomputeBoundaries() measures
// the offset from the camera to that view centre again; call it after turning the camera or
// changing its planes by hand (the setters here and flights do it themselves). When the
// forward ray misses the plane, the camera's own foot on the plane is used.
//
// Flights move and turn the camera's object (world pose) over game time, independent of the
// enabled flag, so the usual pattern is: disable, fly, re-enable in the completion callback.
// Input is ignored while a flight runs. A new flight replaces a running one (whose callback is
// then never called); deactivating the object ends a flight where it is, without its callback.
//
// Without a Camera component on the same object nothing pans, zooms or picks (one error line).
#pragma once

#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/camera/camera.h"
#include "engine/core/plane.h"
#include "engine/object/component.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/signal/signal.h"
#include "engine/tween/easing.h"

namespace engine {

class TouchCamera : public Component {
 public:
  enum class PanPlane { Ground, Vertical };

  // ---- tunables (scene fields of the same names) ----
  PanPlane panPlane = PanPlane::Ground;  // "panPlane": "ground" or "vertical"
  bool enablePan = true;
  bool enableZoom = true;
  float minZoom = 10.0f;          // narrowest field of view (most zoomed in), degrees
  float maxZoom = 60.0f;          // widest field of view, degrees
  float wheelZoomFactor = 1.1f;   // one notch narrows tan(fov / 2) by this factor
  float tapMaxMovement = 12.0f;   // pixels; also how far a press travels before it pans
  float tapMaxSeconds = 0.6f;     // real seconds between down and up for a tap
  LayerMask pickLayers = kAllLayers;  // "pickLayers": a list of layer numbers
  float pickDistance = 5000.0f;
  float groundLevelOffset = 0.0f;  // height of the ground reference plane (see ResetReferencePlanes)
  bool readPointerInput = true;    // read the world's PointerInput service each frame
  // Whether a screen point (window pixels) is over an interface control; empty: never.
  std::function<bool(glm::vec2)> isOverInterface;

  // A tap hit a collider. The hit's pointers are valid for this frame only.
  Signal<const RaycastHit&> onPick;
  // `picked` runs whenever a tap lands on `owner`'s object or anything below it while that
  // object is active, for as long as `owner` lives (island things that answer a tap: a chest,
  // a gift).
  void SubscribePicksOf(const Component& owner, std::function<void()> picked);

  // ---- pan bounds ----
  // min and max are world (x, z) for the ground plane and (x, y) for the vertical one. A pair
  // given the wrong way round is swapped (and logged).
  void SetBounds(glm::vec2 min, glm::vec2 max);
  // Grows the bounds to cover the given area too (never shrinks them).
  void WidenBounds(glm::vec2 min, glm::vec2 max);
  glm::vec2 BoundsMin() const { return boundsMin_; }
  glm::vec2 BoundsMax() const { return boundsMax_; }
  void RecomputeBoundaries();
  // Moves the camera (along the pan plane) so that its view centre lies inside the bounds.
  void ClampToBounds();
  // The point of the pan plane at the centre of the view (see the manual above).
  glm::vec3 ViewCentre() const;

  // ---- reference planes ----
  const Plane& GroundPlane() const { return groundPlane_; }
  const Plane& VerticalPlane() const { return verticalPlane_; }
  void SetGroundPlane(const Plane& plane);
  void SetVerticalPlane(const Plane& plane);
  // Vertical plane: normal (0, 0, -1) at distance groundLevelOffset; ground plane: normal
  // (0, 1, 0) at distance -groundLevelOffset (the ground at height groundLevelOffset).
  void ResetReferencePlanes();

  // ---- zoom ----
  // The camera's field of view (0 without a camera).
  float Zoom() const;
  // Sets the field of view, kept within the limits. Works even while zoom input is off.
  void SetZoom(float fieldOfView);
  void SetZoomLimits(float narrowest, float widest);

  // ---- input ----
  // Ignored while the component is not live or a flight runs.
  void HandlePointer(const PointerEvent& event);
  void SetLockedArea() { lockedArea_ = true; }
  void SetBlockTouch() { blockTouch_ = true; }
  bool GestureLocked() const { return lockedArea_ || blockTouch_; }
  bool IsPanning() const { return panning_; }
  int PointerCount() const { return fingerCount_; }
  // The window size in pixels the pointer positions refer to. Until set: the Device service's
  // screen size when the world has one, else 720 x 1280.
  void SetScreenSize(glm::vec2 size) { screenSize_ = size; }
  glm::vec2 ScreenSize() const;

  // ---- flights ----
  // Moves the object to the world pose over `duration` game seconds with the easing; the
  // rotation takes the shorter way round. A duration of 0 or less puts it there at once.
  // onComplete runs once the pose is reached.
  void FlyTo(const glm::vec3& position, const glm::quat& rotation, float duration,
             Easing easing = Easing::OutQuart, std::function<void()> onComplete = {});
  // The rotation as Euler degrees, in SceneObject's convention.
  void FlyTo(const glm::vec3& position, const glm::vec3& eulerDegrees, float duration,
             Easing easing = Easing::OutQuart, std::function<void()> onComplete = {});
  // Stops a flight where it is, without its callback.
  void CancelFlight();
  bool IsFlying() const { return flying_; }

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  struct Finger {
    int id = 0;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
  };

  Camera* GetCamera();
  const Camera* GetCamera() const;
  const Plane& ActivePlane() const;
  glm::vec2 PlaneCoordinates(const glm::vec3& point) const;  // (x, z) or (x, y)
  std::optional<glm::vec3> PointOnPlane(glm::vec2 screenPoint) const;
  void Pan(const Finger& finger);
  void BeginPinch();
  void Pinch();
  void ZoomBy(float tangentScale);
  void Pick(glm::vec2 screenPoint);
  void EndGesture();
  int FindFinger(int id) const;
  void FinishFlight();
  Routine FlightRoutine();

  // ---- bounds and planes ----
  glm::vec2 boundsMin_{-50.0f, -50.0f};
  glm::vec2 boundsMax_{50.0f, 50.0f};
  Plane groundPlane_{{0.0f, 1.0f, 0.0f}, 0.0f};
  Plane verticalPlane_{{0.0f, 0.0f, -1.0f}, 0.0f};
  glm::vec3 centreOffset_{0.0f};  // from the camera position to its view centre on the pan plane

  // ---- gesture ----
  Finger fingers_[2];
  int fingerCount_ = 0;
  bool tapCandidate_ = false;   // one finger so far, not moved far, not locked
  double pressTime_ = 0.0;      // real time of the first finger's press
  bool panning_ = false;
  bool grabbed_ = false;
  glm::vec3 grabPoint_{0.0f};   // the pan-plane point that stays under the panning finger
  float pinchStartDistance_ = 0.0f;
  float pinchStartTangent_ = 0.0f;  // tan(fov / 2) when the pinch began
  bool lockedArea_ = false;
  bool blockTouch_ = false;
  glm::vec2 screenSize_{0.0f};  // zero: not set
  mutable bool missingCameraLogged_ = false;

  // ---- flight ----
  bool flying_ = false;
  RoutineHandle flightRoutine_;
  double flightStart_ = 0.0;  // game time
  float flightDuration_ = 0.0f;
  glm::vec3 flightFromPosition_{0.0f};
  glm::quat flightFromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 flightToPosition_{0.0f};
  glm::quat flightToRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Easing flightEasing_ = Easing::OutQuart;
  std::function<void()> flightDone_;
};

}  // namespace engine
