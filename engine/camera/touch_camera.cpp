/*
 * Pans, zooms, picks and flies a camera over a ground or vertical plane. OnFrame feeds pointer
 * events to HandlePointer, which tracks up to two fingers: one finger pans by holding a grabbed
 * plane point under it, two pinch the field of view, and a short still press picks through
 * Physics. Panning is clamped through centreOffset_, the cached step from the object to the view
 * centre, so it must be recomputed when the planes or the rotation change. FlyTo ends the gesture,
 * and pointer events are ignored until the flight finishes or is cancelled.
 */
#include "engine/camera/touch_camera.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/object/euler.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

constexpr float kNarrowestLimit = 1.0f;    // degrees; a field of view can't go to 0 ...
constexpr float kWidestLimit = 179.0f;     // ... nor to 180
constexpr glm::vec2 kFallbackScreen{720.0f, 1280.0f};

// Sorts each axis on its own and marks the swapped ones with 1: min (5, 0) and max (2, 3) become
// (2, 0) and (5, 3), returning (1, 0).
glm::vec2 Ordered(glm::vec2& min, glm::vec2& max) {
  glm::vec2 swapped(0.0f);
  for (int i = 0; i < 2; ++i)
    if (min[i] > max[i]) {
      std::swap(min[i], max[i]);
      swapped[i] = 1.0f;
    }
  return swapped;
}

}  // namespace

// ---- camera and planes ---------------------------------------------------------------------

Camera* TouchCamera::GetCamera() {
  return const_cast<Camera*>(static_cast<const TouchCamera*>(this)->GetCamera());
}

const Camera* TouchCamera::GetCamera() const {
  Camera* camera = Object().GetComponent<Camera>();
  // The flag keeps this to one error per component, as the lookup is repeated by panning, zooming
  // and picking.
  if (!camera && !missingCameraLogged_) {
    missingCameraLogged_ = true;
    Log::Error(fmt::format("TouchCamera on \"{}\": the object has no Camera", Object().Name()));
  }
  return camera;
}

const Plane& TouchCamera::ActivePlane() const {
  return panPlane == PanPlane::Ground ? groundPlane_ : verticalPlane_;
}

glm::vec2 TouchCamera::PlaneCoordinates(const glm::vec3& point) const {
  return panPlane == PanPlane::Ground ? glm::vec2(point.x, point.z) : glm::vec2(point.x, point.y);
}

void TouchCamera::SetGroundPlane(const Plane& plane) {
  groundPlane_ = plane;
  RecomputeBoundaries();
}

void TouchCamera::SetVerticalPlane(const Plane& plane) {
  verticalPlane_ = plane;
  RecomputeBoundaries();
}

void TouchCamera::ResetReferencePlanes() {
  verticalPlane_ = Plane({0.0f, 0.0f, -1.0f}, groundLevelOffset);
  groundPlane_ = Plane({0.0f, 1.0f, 0.0f}, -groundLevelOffset);
  RecomputeBoundaries();
}

// The point where the view ray meets the active plane. When Intersect finds none, the plane's
// closest point to the object stands in, so the bounds still have a centre to clamp.
glm::vec3 TouchCamera::ViewCentre() const {
  const SceneObject& object = Object();
  const Plane& plane = ActivePlane();
  const Ray forward{object.Position(), object.Forward()};
  if (auto t = plane.Intersect(forward)) return forward.origin + forward.direction * *t;
  return plane.ClosestPoint(forward.origin);
}

std::optional<glm::vec3> TouchCamera::PointOnPlane(glm::vec2 screenPoint) const {
  const Camera* camera = GetCamera();
  if (!camera) return std::nullopt;
  const Ray ray = camera->ScreenPointToRay(screenPoint, ScreenSize());
  if (auto t = ActivePlane().Intersect(ray)) return ray.origin + ray.direction * *t;
  return std::nullopt;
}

// ---- bounds --------------------------------------------------------------------------------

void TouchCamera::SetBounds(glm::vec2 min, glm::vec2 max) {
  if (Ordered(min, max) != glm::vec2(0.0f))
    Log::Error(fmt::format("TouchCamera on \"{}\": pan bounds had a maximum below the minimum; swapped",
                           Object().Name()));
  boundsMin_ = min;
  boundsMax_ = max;
}

// Only ever grows the area: bounds of 0..10 widened by 5..20 become 0..20. Reversed input is
// sorted without an error, and the camera itself is not moved.
void TouchCamera::WidenBounds(glm::vec2 min, glm::vec2 max) {
  Ordered(min, max);
  boundsMin_ = glm::min(boundsMin_, min);
  boundsMax_ = glm::max(boundsMax_, max);
}

// The stored offset holds while the camera only slides along the plane; a turn or a change of
// distance to the plane moves the view centre relative to the object and needs a new call.
void TouchCamera::RecomputeBoundaries() {
  centreOffset_ = ViewCentre() - Object().Position();
}

void TouchCamera::ClampToBounds() {
  SceneObject& object = Object();
  const glm::vec3 position = object.Position();
  const glm::vec2 centre = PlaneCoordinates(position + centreOffset_);
  // A centre at (12, 3) with a maximum x of 10 gives a shift of (-2, 0); moving the object by that
  // shift brings the view centre back to the edge.
  const glm::vec2 shift = glm::clamp(centre, boundsMin_, boundsMax_) - centre;
  if (shift == glm::vec2(0.0f)) return;
  const glm::vec3 move = panPlane == PanPlane::Ground ? glm::vec3(shift.x, 0.0f, shift.y)
                                                      : glm::vec3(shift.x, shift.y, 0.0f);
  object.SetPosition(position + move);
}

// ---- zoom ----------------------------------------------------------------------------------

float TouchCamera::Zoom() const {
  const Camera* camera = GetCamera();
  return camera ? camera->fieldOfView : 0.0f;
}

void TouchCamera::SetZoomLimits(float narrowest, float widest) {
  if (narrowest > widest) std::swap(narrowest, widest);
  minZoom = std::clamp(narrowest, kNarrowestLimit, kWidestLimit);
  maxZoom = std::clamp(widest, kNarrowestLimit, kWidestLimit);
  if (GetCamera()) SetZoom(Zoom());
}

void TouchCamera::SetZoom(float fieldOfView) {
  Camera* camera = GetCamera();
  if (!camera) return;
  // Load stores the limits without clamping them, so they are ordered and held to 1..179 degrees
  // again here; std::clamp needs low to be no higher than high.
  float low = std::clamp(std::min(minZoom, maxZoom), kNarrowestLimit, kWidestLimit);
  float high = std::clamp(std::max(minZoom, maxZoom), kNarrowestLimit, kWidestLimit);
  if (!std::isfinite(fieldOfView)) fieldOfView = camera->fieldOfView;
  camera->fieldOfView = std::clamp(fieldOfView, low, high);
}

// Scales the tangent of the half angle, since size on screen is inversely proportional to it. At
// 60 degrees a scale of 0.5 takes the tangent from 0.577 to 0.289, about 32.2 degrees, and things
// look twice as large.
void TouchCamera::ZoomBy(float tangentScale) {
  if (!enableZoom || GestureLocked() || !(tangentScale > 0.0f)) return;
  const float tangent = std::tan(glm::radians(Zoom()) * 0.5f) * tangentScale;
  SetZoom(glm::degrees(2.0f * std::atan(tangent)));
}

void TouchCamera::BeginPinch() {
  pinchStartDistance_ = glm::distance(fingers_[0].position, fingers_[1].position);
  pinchStartTangent_ = std::tan(glm::radians(Zoom()) * 0.5f);
}

// Works from the distance and tangent stored by BeginPinch, not from the last move, so rounding
// does not build up. Fingers going from 100 to 200 pixels apart halve the tangent. Distances under
// one pixel are ignored, which also keeps the division away from zero.
void TouchCamera::Pinch() {
  if (!enableZoom || GestureLocked() || pinchStartDistance_ < 1.0f) return;
  const float distance = glm::distance(fingers_[0].position, fingers_[1].position);
  if (distance < 1.0f) return;
  const float tangent = pinchStartTangent_ * pinchStartDistance_ / distance;
  SetZoom(glm::degrees(2.0f * std::atan(tangent)));
}

// ---- input ---------------------------------------------------------------------------------

glm::vec2 TouchCamera::ScreenSize() const {
  if (screenSize_.x > 0.0f && screenSize_.y > 0.0f) return screenSize_;
  if (const Device* device = Object().GetWorld().FindService<Device>()) {
    const glm::ivec2 size = device->ScreenSize();
    if (size.x > 0 && size.y > 0) return glm::vec2(size);
  }
  return kFallbackScreen;
}

int TouchCamera::FindFinger(int id) const {
  for (int i = 0; i < fingerCount_; ++i)
    if (fingers_[i].id == id) return i;
  return -1;
}

// Runs when the last finger lifts, when a flight starts and on disable, so a lock from an earlier
// press does not carry over into the next gesture.
void TouchCamera::EndGesture() {
  fingerCount_ = 0;
  tapCandidate_ = false;
  panning_ = false;
  grabbed_ = false;
  lockedArea_ = false;
  blockTouch_ = false;
}

void TouchCamera::Pan(const Finger& finger) {
  if (!grabbed_) return;
  const std::optional<glm::vec3> under = PointOnPlane(finger.position);
  if (!under) return;
  SceneObject& object = Object();
  // A grabbed x of 4 with the finger now over x 6 moves the object by -2, putting 4 under the
  // finger again. Both points lie on the active plane, so the move runs along it and centreOffset_
  // stays valid.
  object.SetPosition(object.Position() + (grabPoint_ - *under));
  ClampToBounds();
  // Grab again from where the finger is now: at a bound the map stops under the finger, and
  // turning back moves the camera at once instead of after the finger has come all the way back.
  if (auto regrab = PointOnPlane(finger.position)) grabPoint_ = *regrab;
}

void TouchCamera::Pick(glm::vec2 screenPoint) {
  const Camera* camera = GetCamera();
  const Physics* physics = GetWorld().FindService<Physics>();
  if (!camera || !physics) return;
  const Ray ray = camera->ScreenPointToRay(screenPoint, ScreenSize());
  if (auto hit = physics->Raycast(ray, pickDistance, pickLayers)) onPick.Raise(*hit);
}

void TouchCamera::HandlePointer(const PointerEvent& event) {
  if (!IsActiveAndEnabled() || flying_) return;
  switch (event.kind) {
    case PointerEvent::Down: {
      if (fingerCount_ >= 2 || FindFinger(event.id) >= 0) return;
      fingers_[fingerCount_++] = Finger{event.id, event.position, event.position};
      if (fingerCount_ == 1) {
        if (isOverInterface && isOverInterface(event.position)) lockedArea_ = true;
        tapCandidate_ = !GestureLocked();
        pressTime_ = GetWorld().GetClock().RealTime();
        panning_ = false;
        grabbed_ = false;
      } else {
        // Only a first finger sets tapCandidate_, so a gesture that has held two fingers cannot
        // end in a pick.
        tapCandidate_ = false;
        panning_ = false;
        BeginPinch();
      }
      return;
    }
    case PointerEvent::Move: {
      const int index = FindFinger(event.id);
      if (index < 0) return;  // a hovering mouse or an untracked third finger
      Finger& finger = fingers_[index];
      finger.position = event.position;
      if (GestureLocked()) {
        tapCandidate_ = false;
        return;
      }
      if (fingerCount_ == 2) {
        Pinch();
        return;
      }
      if (!panning_ && glm::distance(finger.position, finger.pressPosition) > tapMaxMovement) {
        tapCandidate_ = false;
        if (enablePan) {
          panning_ = true;
          // Grab where the press began, so the dead zone is caught up with on this move.
          const std::optional<glm::vec3> grab = PointOnPlane(finger.pressPosition);
          grabbed_ = grab.has_value();
          if (grab) grabPoint_ = *grab;
        }
      }
      if (panning_ && enablePan) Pan(finger);
      return;
    }
    case PointerEvent::Up: {
      const int index = FindFinger(event.id);
      if (index < 0) return;
      const Finger lifted{event.id, event.position, fingers_[index].pressPosition};
      for (int i = index; i + 1 < fingerCount_; ++i) fingers_[i] = fingers_[i + 1];
      --fingerCount_;
      if (fingerCount_ == 0) {
        const double held = GetWorld().GetClock().RealTime() - pressTime_;
        // Worked out before EndGesture, which clears tapCandidate_ and the locks; Pick comes after
        // it, so an onPick handler meets a finished gesture.
        const bool tap = tapCandidate_ && !GestureLocked() && held <= tapMaxSeconds &&
                         glm::distance(lifted.position, lifted.pressPosition) <= tapMaxMovement;
        EndGesture();
        if (tap) Pick(lifted.position);
      } else {
        // From a pinch back to one finger: it pans on from where it is, without a jump.
        Finger& rest = fingers_[0];
        rest.pressPosition = rest.position;
        panning_ = enablePan;
        const std::optional<glm::vec3> grab = PointOnPlane(rest.position);
        grabbed_ = grab.has_value();
        if (grab) grabPoint_ = *grab;
      }
      return;
    }
    case PointerEvent::Wheel: {
      if (event.pinch && fingerCount_ == 2) return;  // the fingers already zoom
      if (!std::isfinite(event.wheelDelta) || event.wheelDelta == 0.0f) return;
      // With a factor of 1.25 a delta of 1 scales the tangent by 0.8, zooming in, and a delta of
      // -1 by 1.25, zooming out, so equal steps back and forth cancel.
      ZoomBy(std::pow(wheelZoomFactor, -event.wheelDelta));
      return;
    }
  }
}

// ---- flights -------------------------------------------------------------------------------

void TouchCamera::FlyTo(const glm::vec3& position, const glm::vec3& eulerDegrees, float duration,
                        Easing easing, std::function<void()> onComplete) {
  FlyTo(position, EulerDegreesToRotation(eulerDegrees), duration, easing,
        std::move(onComplete));
}

// Replaces any running flight, whose callback is dropped uncalled. The state is filled in before
// the routine starts because FlightRoutine and FinishFlight read it. A duration of 0 or less, or
// an inactive object, jumps to the target and calls onComplete before this returns.
void TouchCamera::FlyTo(const glm::vec3& position, const glm::quat& rotation, float duration,
                        Easing easing, std::function<void()> onComplete) {
  CancelFlight();
  EndGesture();
  SceneObject& object = Object();
  flying_ = true;
  flightStart_ = GetWorld().GetClock().Time();
  flightDuration_ = duration;
  flightFromPosition_ = object.Position();
  flightFromRotation_ = object.Rotation();
  flightToPosition_ = position;
  flightToRotation_ = glm::normalize(rotation);
  flightEasing_ = easing;
  flightDone_ = std::move(onComplete);
  if (duration > 0.0f && object.ActiveInHierarchy()) flightRoutine_ = StartRoutine(FlightRoutine());
  if (!flightRoutine_) FinishFlight();  // no time to take, or no routine on an inactive object
}

// Leaves the object where the flight had brought it and drops the callback without calling it.
void TouchCamera::CancelFlight() {
  if (flightRoutine_) StopRoutine(flightRoutine_);
  flightRoutine_ = {};
  flying_ = false;
  flightDone_ = nullptr;
}

void TouchCamera::FinishFlight() {
  SceneObject& object = Object();
  object.SetPosition(flightToPosition_);
  object.SetRotation(flightToRotation_);
  // Cleared before the callback, so a FlyTo made from it does not try to stop the routine that is
  // still running this method.
  flying_ = false;
  flightRoutine_ = {};
  RecomputeBoundaries();
  // Moved out first: the callback may start the next flight.
  std::function<void()> done = std::exchange(flightDone_, nullptr);
  if (done) done();
}

// Places the object from the time since flightStart_, not by adding steps, so the path does not
// depend on the frame rate: 0.5 s into a 2 s flight t is 0.25. The divisor is above 0 because
// FlyTo starts this only for such durations. At t = 1 FinishFlight sets the exact target.
Routine TouchCamera::FlightRoutine() {
  for (;;) {
    co_await NextFrame();
    if (!flying_) co_return;
    const double elapsed = GetWorld().GetClock().Time() - flightStart_;
    const float t = static_cast<float>(std::clamp(elapsed / flightDuration_, 0.0, 1.0));
    if (t >= 1.0f) {
      FinishFlight();
      co_return;
    }
    const float eased = static_cast<float>(Ease(flightEasing_, t));
    SceneObject& object = Object();
    object.SetPosition(glm::mix(flightFromPosition_, flightToPosition_, eased));
    object.SetRotation(glm::slerp(flightFromRotation_, flightToRotation_, eased));
  }
}

// ---- hooks and fields ----------------------------------------------------------------------

void TouchCamera::OnEnable() { RecomputeBoundaries(); }

void TouchCamera::OnDisable() {
  EndGesture();
  // Deactivating the object ends its routines, the flight's among them.
  if (flying_ && !Object().ActiveInHierarchy()) CancelFlight();
}

void TouchCamera::OnFrame() {
  if (!readPointerInput || flying_) return;
  const PointerInput* input = GetWorld().FindService<PointerInput>();
  if (!input) return;
  for (const PointerEvent& event : input->Events()) HandlePointer(event);
}

// Missing fields keep their current values, except panPlane, which falls back to ground. The
// planes are set directly, leaving centreOffset_ to be recomputed by OnEnable.
void TouchCamera::Load(Fields& fields) {
  const std::string plane = fields.String("panPlane", "ground");
  if (plane == "ground")
    panPlane = PanPlane::Ground;
  else if (plane == "vertical")
    panPlane = PanPlane::Vertical;
  else
    fields.Fail("panPlane", "expected \"ground\" or \"vertical\"");
  glm::vec2 min = fields.Vec2("boundaryMin", boundsMin_);
  glm::vec2 max = fields.Vec2("boundaryMax", boundsMax_);
  if (Ordered(min, max) != glm::vec2(0.0f)) fields.Fail("boundaryMax", "is below boundaryMin");
  boundsMin_ = min;
  boundsMax_ = max;
  groundLevelOffset = fields.Float("groundLevelOffset", groundLevelOffset);
  verticalPlane_ = Plane({0.0f, 0.0f, -1.0f}, groundLevelOffset);
  groundPlane_ = Plane({0.0f, 1.0f, 0.0f}, -groundLevelOffset);
  enablePan = fields.Bool("enablePan", enablePan);
  enableZoom = fields.Bool("enableZoom", enableZoom);
  minZoom = fields.Float("minZoom", minZoom);
  maxZoom = fields.Float("maxZoom", maxZoom);
  if (minZoom > maxZoom) fields.Fail("maxZoom", "is below minZoom");
  wheelZoomFactor = fields.Float("wheelZoomFactor", wheelZoomFactor);
  if (!(wheelZoomFactor > 0.0f)) fields.Fail("wheelZoomFactor", "must be above 0");
  tapMaxMovement = fields.Float("tapMaxMovement", tapMaxMovement);
  tapMaxSeconds = fields.Float("tapMaxSeconds", tapMaxSeconds);
  pickDistance = fields.Float("pickDistance", pickDistance);
  readPointerInput = fields.Bool("readPointerInput", readPointerInput);
  if (fields.Has("pickLayers")) {
    // A given list replaces the mask instead of adding to it; an empty list leaves the mask at 0.
    pickLayers = 0;
    for (int layer : fields.Ints("pickLayers")) {
      if (layer < 0 || layer > 31) fields.Fail("pickLayers", "layers are 0 to 31");
      pickLayers |= LayerBit(layer);
    }
  }
}

// Calls picked when the hit collider sits on the owner's object or anywhere below it, found by
// walking up the parents: a tap on a child's collider counts for the parent. The captured raw
// pointer relies on the subscription ending with the owner's lifetime.
void TouchCamera::SubscribePicksOf(const Component& owner, std::function<void()> picked) {
  const SceneObject* target = &owner.Object();
  onPick.Subscribe(owner.Lifetime(), [target, picked = std::move(picked)](const RaycastHit& hit) {
    if (!hit.collider || !target->ActiveInHierarchy()) return;
    for (const SceneObject* above = &hit.collider->Object(); above; above = above->Parent())
      if (above == target) {
        picked();
        return;
      }
  });
}

}  // namespace engine
