// camera_mode_switch.cpp - switching between the touch camera and the free camera.
#include "game/world/camera_mode_switch.h"

#include "engine/camera/touch_camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "game/core/game_controller.h"
#include "game/world/orbit_camera.h"

namespace game {

void CameraModeSwitch::Load(engine::Fields& f) {
  f.Ref("touchCamera", touchCamera);
  f.Ref("gameController", gameController);
}

void CameraModeSwitch::OnCreate() {
  engine::World& world = GetWorld();
  if (!gameController)
    if (auto* game = world.FindFirst<GameController>(true)) gameController = game->HandleAs<GameController>();
  if (!touchCamera && gameController) touchCamera = gameController->touchCamera;
  if (!touchCamera)
    if (auto* camera = world.FindFirst<engine::TouchCamera>(true)) touchCamera = camera->HandleAs<engine::TouchCamera>();
  // The home pose.
  if (engine::TouchCamera* camera = touchCamera.Get()) {
    _startPositionCamera = camera->Object().Position();
    _startRotationCamera = camera->Object().EulerAngles();
    if (auto* orbit = camera->Object().GetComponent<OrbitCamera>()) orbit->SetEnabled(_cameraModeState == 1);
  }
}

void CameraModeSwitch::OnDisable() { StopRoutine(_changingCameraModeCoroutine); }

void CameraModeSwitch::ChangeCameraMode() {
  _cameraModeState = _cameraModeState + 1 > 1 ? 0 : _cameraModeState + 1;
  engine::TouchCamera* camera = touchCamera.Get();
  if (camera) camera->SetEnabled(_cameraModeState == 0);
  if (camera)
    if (auto* orbit = camera->Object().GetComponent<OrbitCamera>()) {
      orbit->SetEnabled(_cameraModeState == 1);
      orbit->isEnable = _cameraModeState == 1;
    }
  if (const GameController* game = gameController.Get())
    if (GameUIOperations* ui = game->UI()) ui->SetClickableItems(_cameraModeState == 1);
  StopRoutine(_changingCameraModeCoroutine);
  if (_cameraModeState == 0 && camera) _changingCameraModeCoroutine = StartRoutine(ReturnCameraRoutine());
}

engine::Routine CameraModeSwitch::ReturnCameraRoutine() {
  engine::Handle<engine::TouchCamera> camera = touchCamera;
  camera->SetEnabled(false);
  camera->FlyTo(_startPositionCamera, _startRotationCamera, static_cast<float>(kCameraReturnTime));
  co_await engine::Seconds(kCameraReturnTime);
  if (!camera) co_return;
  camera->SetEnabled(true);
  camera->ResetReferencePlanes();
  camera->RecomputeBoundaries();
}

}  // namespace game
