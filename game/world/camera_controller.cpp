// camera_controller.cpp - the focus flights.
#include "game/world/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/camera/touch_camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/landscape_layout.h"
#include "engine/ui/ui_system.h"
#include "engine/prefs/preference_store.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/features/settings/settings_keys.h"
#include "game/world/camera_mode_switch.h"

namespace game {

CameraController* CameraController::Instance() {
  static engine::SingleInstance<CameraController> instance;
  return instance.Get();
}

void CameraController::Load(engine::Fields& f) {
  f.Ref("touchCamera", touchCamera);
  f.Ref("modeSwitch", modeSwitch);
  isEnable = f.Bool("isEnable", isEnable);
  viewCenter = std::clamp(f.Float("viewCenter", viewCenter), 0.0f, 1.0f);
}

void CameraController::OnStart() {
  if (!touchCamera) touchCamera = engine::HandleTo(GetWorld().FindFirst<engine::TouchCamera>(true));
  if (!modeSwitch) modeSwitch = engine::HandleTo(GetWorld().FindFirst<CameraModeSwitch>(true));
  if (engine::SceneObject* camera = CameraObject()) {
    _startPosition = camera->Position();
    _startRotation = camera->EulerAngles();
    _startForward = camera->Forward();
    _startUp = camera->Up();
    _camera = engine::HandleTo(camera->GetComponent<engine::Camera>());
  }
}

void CameraController::OnLateFrame() {
  if (engine::UiSystem::Get(GetWorld()).ScreenSize() != _framedScreen) UpdateFrame();
}

void CameraController::UpdateFrame() {
  engine::Camera* view = _camera.Get();
  if (!view) return;
  engine::UiSystem& ui = engine::UiSystem::Get(GetWorld());
  const glm::vec2 screen = ui.ScreenSize();
  // The panels take their landscape places in the layout: bring it up to the new size first.
  ui.UpdateLayout();
  const engine::UiRect free = engine::LandscapeLayout::FreeArea(GetWorld(), screen);
  view->SetFrame(free.Min() / screen, free.Max() / screen);
  _framedScreen = screen;
}

engine::SceneObject* CameraController::CameraObject() {
  engine::TouchCamera* touch = touchCamera.Get();
  return touch ? &touch->Object() : nullptr;
}

bool CameraController::FocusAllowed() {
  if (!isEnable) return false;
  const CameraModeSwitch* modes = modeSwitch.Get();
  return !modes || modes->CameraModeState() == 0;
}

bool CameraController::IsFlying() const { return GetWorld().GetScheduler().IsRunning(_focusRoutine); }

void CameraController::PauseTouchCamera(bool paused) {
  if (engine::TouchCamera* touch = touchCamera.Get()) {
    if (paused) touch->CancelFlight();
    touch->SetEnabled(!paused);
  }
}

void CameraController::KillTweens() {
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  if (engine::SceneObject* camera = CameraObject()) tweens.KillTarget(static_cast<const void*>(camera));
  if (engine::Camera* camera = _camera.Get()) tweens.KillTarget(camera);
}

bool CameraController::ReducedMotion() {
  return UtilityHelper::SaveStore(GetWorld()).GetInt(SettingsKeys::ReducedMotion, 0) == 1;
}

void CameraController::SetTarget(glm::vec3 targetPosition, bool needZoom) {
  if (!FocusAllowed() || !CameraObject()) return;
  // A player who asked for less motion keeps the view where they put it.
  if (ReducedMotion()) return;
  // The flight being replaced may have switched the touch camera off; the new one may end at
  // once (zoomed in), so give the camera back before it starts or it stays stuck.
  if (IsFlying()) PauseTouchCamera(false);
  GetWorld().GetScheduler().Stop(_focusRoutine);
  KillTweens();
  EventCounters::Of(GetWorld()).Add("cameraFlights");
  _focusRoutine = StartRoutine(needZoom ? ZoomRoutine(targetPosition) : SimpleRoutine(targetPosition));
}

void CameraController::FocusOn(glm::vec3 point, glm::vec3 offset, bool needZoom) {
  SetTarget(FramedPosition(point, glm::length(offset), needZoom), needZoom);
}

glm::vec3 CameraController::FramedPosition(glm::vec3 point, float distance, bool needZoom) const {
  // The ray through the screen's viewCenter leaves the camera tilted up from its forward by
  // the share of the vertical view that lies between the middle and that height.
  // A framed view (landscape) shows its forward ray at the middle of the free part already.
  const engine::Camera* view = _camera.Get();
  const glm::vec2 screen = engine::UiSystem::Get(GetWorld()).ScreenSize();
  const float aspect = screen.y > 0.0f ? screen.x / screen.y : 9.0f / 16.0f;
  float fieldOfView = needZoom ? kZoomFieldOfView : (view ? view->fieldOfView : 50.0f);
  if (view) fieldOfView = view->FieldOfViewAt(aspect, fieldOfView);
  const float shownAt = view && view->Framed() ? 0.5f : viewCenter;
  const float lift = (0.5f - shownAt) * 2.0f * std::tan(glm::radians(fieldOfView) * 0.5f);
  const glm::vec3 ray = glm::normalize(_startForward + _startUp * lift);
  if (needZoom) return point - ray * distance;
  // A simple flight stays at the start height: go back along the ray until it is there.
  if (ray.y > -1e-3f) return {point.x, _startPosition.y, point.z};
  const float along = (point.y - _startPosition.y) / ray.y;
  return point - ray * along;
}

engine::Routine CameraController::ZoomRoutine(glm::vec3 targetPosition) {
  if (!FocusAllowed()) co_return;
  co_await engine::Seconds(kZoomDelay);
  engine::SceneObject* camera = CameraObject();
  if (!camera) co_return;
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  PauseTouchCamera(true);
  if (engine::Camera* view = _camera.Get())
    tweens.Float(view, [view] { return view->fieldOfView; }, [view](float v) { view->fieldOfView = v; },
                 kZoomFieldOfView, kMoveTime);
  tweens.Move(camera, targetPosition, kMoveTime);
  tweens.Rotate(camera, _startRotation, kMoveTime);
  co_await engine::Seconds(kZoomHold);
  tweens.Move(camera, {targetPosition.x, _startPosition.y, _startPosition.z}, kMoveTime);
  co_await engine::Seconds(kMoveTime);
  PauseTouchCamera(false);
}

engine::Routine CameraController::SimpleRoutine(glm::vec3 targetPosition) {
  const engine::Camera* view = _camera.Get();
  if (!FocusAllowed() || (view && view->fieldOfView <= kZoomedInLimit)) co_return;
  engine::SceneObject* camera = CameraObject();
  if (!camera) co_return;
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  PauseTouchCamera(true);
  tweens.Move(camera, {targetPosition.x, _startPosition.y, targetPosition.z}, kMoveTime);
  tweens.Rotate(camera, _startRotation, kMoveTime);
  co_await engine::Seconds(kMoveTime);
  PauseTouchCamera(false);
}

void CameraController::SetCamOnTarget(const engine::SceneObject& target) {
  engine::SceneObject* camera = CameraObject();
  if (!camera) return;
  if (ReducedMotion()) {  // a jump instead of a flight
    camera->SetPosition(target.Position());
    camera->SetEulerAngles(target.EulerAngles());
    return;
  }
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  tweens.Move(camera, target.Position(), kMoveTime);
  tweens.Rotate(camera, target.EulerAngles(), kMoveTime);
}

}  // namespace game
