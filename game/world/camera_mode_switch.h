// camera_mode_switch.h - the location's two camera modes: the touch camera (mode 0: pan, pinch,
// pick) and the free camera (mode 1: the touch camera off, the HUD's clickable markers on).
//
//   auto* modes = GetWorld().FindFirst<CameraModeSwitch>();
//   modes->ChangeCameraMode();   // 0 -> 1 -> 0 ...
//
// Going back to mode 0 flies the touch camera home (the pose it had when the location was
// made) over 2 s with the camera off, then turns it on and lets it find its reference planes
// and pan boundaries again. Going to mode 1 stops such a flight.
//
// Authored fields: "touchCamera" (found in the scene when not authored), "gameController"
// (whose HUD shows the markers; found in the scene when not authored).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class TouchCamera;
}

namespace game {

class GameController;

class CameraModeSwitch : public engine::Component {
 public:
  static constexpr double kCameraReturnTime = 2.0;  // seconds of the flight home

  engine::Handle<engine::TouchCamera> touchCamera;
  engine::Handle<GameController> gameController;

  void ChangeCameraMode();
  int32_t CameraModeState() const { return _cameraModeState; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  engine::Routine ReturnCameraRoutine();

  glm::vec3 _startPositionCamera{0.0f};
  glm::vec3 _startRotationCamera{0.0f};  // Euler degrees, each in [0, 360)
  int32_t _cameraModeState = 0;          // 0 touch camera, 1 free camera
  engine::RoutineHandle _changingCameraModeCoroutine;
};

}  // namespace game
