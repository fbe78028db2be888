// camera_controller.h - flies the main camera to a point of interest (a group that levels up,
// a chest) and back, with the touch camera paused meanwhile.
//
//   CameraController::Instance()->SetTarget(group->Position() + offset, /*needZoom=*/true);
//
// Zoom flight: after 0.2 s the touch camera is switched off, the view narrows to 40 degrees
// while the camera moves to the point and turns to its start rotation (1 s each); 2 s later it
// moves back to its start height and distance, keeping the point's x (1 s), and then the touch
// camera is on again. Simple flight (no zoom; skipped when zoomed in to 15 degrees or less):
// the camera slides over the point at its start height (1 s), then the touch camera is on.
// A new SetTarget stops the running flight and starts its own. Requests are ignored while
// isEnable is false or the location is in the free-camera mode.
//
// FocusOn frames a point instead of taking a camera position: the HUD covers the top bar and
// the lower panels, so a point at the middle of the screen would sit behind the fast-upgrade
// panel on a phone. The camera goes where, looking its start way, the point shows at
// `viewCenter` of the screen's height (from the top), as far from it as the authored offset
// is long (a simple flight keeps its start height instead).
//
// A landscape HUD docks its panels at the sides (their LandscapeLayouts name a viewEdge):
// the camera is then framed for the part of the screen they leave free, so the island sits
// whole between the side buttons and the rows, below the top bar, instead of half under the
// rows with empty sea on the left, and a focused
// point shows at the middle of that part (viewCenter is for the portrait screen, whose
// panels cover the island's lower half). Whenever the screen changes size the frame is
// worked out again; in portrait it is the whole screen, the plain projection.
//
// With reduced motion on in the settings, focus requests leave the camera where it is.
//
// Authored fields: "touchCamera" (found in the scene when not authored), "isEnable"
// (default true), "modeSwitch" (the CameraModeSwitch; found when not authored), "viewCenter"
// (0..1 of the screen's height from the top, default 0.5: the middle).
#pragma once

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/feature_operations.h"

namespace engine {
class Camera;
class SceneObject;
class TouchCamera;
}  // namespace engine

namespace game {

class CameraModeSwitch;

class CameraController : public engine::Component, public CameraFocus {
 public:
  static constexpr double kZoomDelay = 0.2;     // seconds before a zoom flight moves
  static constexpr float kMoveTime = 1.0f;      // seconds of each move and turn
  static constexpr double kZoomHold = 2.0;      // seconds at the point before going back
  static constexpr float kZoomFieldOfView = 40.0f;
  static constexpr float kZoomedInLimit = 15.0f;  // at or under this a simple flight is skipped

  bool isEnable = true;
  float viewCenter = 0.5f;  // where a focused point shows: 0 the top of the screen, 1 the bottom
  engine::Handle<engine::TouchCamera> touchCamera;
  engine::Handle<CameraModeSwitch> modeSwitch;

  static CameraController* Instance();

  void SetTarget(glm::vec3 targetPosition, bool needZoom) override;
  // Flies so that `point` shows at viewCenter, from as far as `offset` is long.
  void FocusOn(glm::vec3 point, glm::vec3 offset, bool needZoom) override;
  // Where the camera goes for FocusOn (the simple flight then keeps its start height).
  glm::vec3 FramedPosition(glm::vec3 point, float distance, bool needZoom) const;
  // Moves and turns the camera to the target's pose in 1 s (the developer panel's jumps).
  void SetCamOnTarget(const engine::SceneObject& target);

  // Focus moves are allowed now (isEnable, and not in the free-camera mode).
  bool FocusAllowed();
  // The player's reduced motion ("uq.settings.reducedmotion"): no flights, the view stays
  // (the developer panel's jumps land at once).
  bool ReducedMotion();
  bool IsFlying() const;
  glm::vec3 StartPosition() const { return _startPosition; }
  glm::vec3 StartRotation() const { return _startRotation; }

  // Frames the camera for the part of the screen the docked panels leave free (see above).
  void UpdateFrame();

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnLateFrame() override;

 private:
  engine::Routine ZoomRoutine(glm::vec3 targetPosition);
  engine::Routine SimpleRoutine(glm::vec3 targetPosition);
  engine::SceneObject* CameraObject();
  void PauseTouchCamera(bool paused);
  void KillTweens();

  engine::Handle<engine::Camera> _camera;
  glm::vec3 _startPosition{0.0f};
  glm::vec3 _startRotation{0.0f};  // Euler degrees
  glm::vec3 _startForward{0.0f, 0.0f, 1.0f};  // the view at the start rotation
  glm::vec3 _startUp{0.0f, 1.0f, 0.0f};
  engine::RoutineHandle _focusRoutine;
  glm::vec2 _framedScreen{0.0f};  // the screen size the camera's frame was worked out for
};

}  // namespace game
