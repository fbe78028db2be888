// treasure_ui_handler.cpp - following the treasure on screen, and the taps that open it.
#include "game/features/treasure/treasure_ui_handler.h"

#include "engine/camera/camera.h"
#include "engine/camera/touch_camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/feature_operations.h"
#include "game/features/treasure/treasure_controller.h"

namespace game {

// Ties the screen button and the treasure's own colliders to the controller. The button's handler
// moves the button over its target in each late frame, after the controller has set target and
// controller on it at spawn. A press on the button and a pick on the treasure both end in
// OpenRewardedChest, which decides whether the tap counts.
void SpecialRewardUIHandler::Load(engine::Fields& f) { _offset = f.Float("_offset", _offset); }

void SpecialRewardUIHandler::OnCreate() {
  if (auto* button = Object().GetComponent<engine::Button>())
    button->onClick.Subscribe(Lifetime(), [this] { TakeReward(); });
}

void SpecialRewardUIHandler::ChangeIcon(std::string_view sprite) {
  if (engine::SceneObject* icon = Object().Find("Icon"))
    if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(sprite);
}

void SpecialRewardUIHandler::TakeReward() {
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  if (SpecialRewardController* controller = specialRewardController.Get()) controller->OpenRewardedChest();
}

void SpecialRewardUIHandler::OnLateFrame() {
  const engine::SceneObject* point = target.Get();
  engine::UiSystem* ui = engine::UiSystem::Find(GetWorld());
  engine::Camera* camera = GetWorld().FindFirst<engine::Camera>();
  // Without a target, UI system or camera the button keeps its last position.
  if (!point || !ui || !camera) return;
  const glm::vec3 screen = camera->WorldToScreen(point->Position() + glm::vec3(0.0f, _offset, 0.0f), ui->ScreenSize());
  engine::UiTransform& rect = engine::UiTransform::Of(Object());
  // A negative depth means the point is behind the camera, where its projected x and y would put
  // the button at a misleading place.
  rect.SetHidden(screen.z < 0.0f);
  rect.SetScreenPosition({screen.x, screen.y});
}

void SpecialRewardHandler::Load(engine::Fields& f) { f.Ref("specialRewardController", specialRewardController); }

void SpecialRewardHandler::OnStart() {
  auto* touch = GetWorld().FindFirst<engine::TouchCamera>();
  if (!touch) return;
  touch->SubscribePicksOf(*this, [this] { TakeReward(); });
}

void SpecialRewardHandler::TakeReward() {
  // No haptic on this way in, unlike the button's. An empty controller handle makes the tap do
  // nothing.
  if (SpecialRewardController* controller = specialRewardController.Get()) controller->OpenRewardedChest();
}

}  // namespace game
