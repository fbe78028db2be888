// random_reward_ui_handler.cpp - a bubble's placement, tap and expiry.
#include "game/features/random_rewards/random_reward_ui_handler.h"

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/features/random_rewards/random_reward_controller.h"

namespace game {

// Runs one bubble from its enabling to its removal. OnEnable clears both flags, since a pooled
// bubble comes back with those of its last use, and starts the expiry timer. A tap or the timer,
// whichever comes first, sets isDesroyed and the other then does nothing; both ends hand the
// bubble to the controller's ResetRandomReward. OnLateFrame meanwhile keeps it over its point.
void RandomRewardUIHandler::OnCreate() {
  if (auto* button = Object().GetComponent<engine::Button>())
    button->onClick.Subscribe(Lifetime(), [this] { TakeReward(); });
}

void RandomRewardUIHandler::OnEnable() {
  isDesroyed = false;
  isRewardCollected = false;
  StartRoutine(Expire());
}

engine::Routine RandomRewardUIHandler::Expire() {
  co_await engine::Seconds(RandomRewardController::kBubbleLife);
  if (isDesroyed) co_return;
  isDesroyed = true;
  if (RandomRewardController* controller = randomRewardController.Get()) controller->ResetRandomReward(*this);
}

void RandomRewardUIHandler::TakeReward() {
  if (isRewardCollected || isDesroyed) return;
  // Both flags are set before the outside calls, so a second press before the bubble goes finds
  // them and pays nothing.
  isRewardCollected = true;
  isDesroyed = true;
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  if (RandomRewardController* controller = randomRewardController.Get()) controller->TakeReward(*this);
  StartRoutine(RemoveNextFrame());
  EventHandler::Of(GetWorld()).OnRandomMoneyRewardEvent();
}

engine::Routine RandomRewardUIHandler::RemoveNextFrame() {
  // The wait keeps the reset out of the button's own click callback, which is still running when
  // TakeReward starts this routine.
  co_await engine::NextFrame();
  if (RandomRewardController* controller = randomRewardController.Get()) controller->ResetRandomReward(*this);
}

void RandomRewardUIHandler::OnLateFrame() {
  const engine::SceneObject* point = uiPoint.Get();
  RandomRewardController* controller = randomRewardController.Get();
  engine::UiSystem* ui = engine::UiSystem::Find(GetWorld());
  engine::Camera* camera = GetWorld().FindFirst<engine::Camera>();
  if (!point || !controller || !ui || !camera) return;
  // The raise is in world units and is added before the projection, so it is not a pixel distance.
  const glm::vec3 at = point->Position() + glm::vec3(0.0f, controller->_offset, 0.0f);
  const glm::vec3 screen = camera->WorldToScreen(at, ui->ScreenSize());
  engine::UiTransform& rect = engine::UiTransform::Of(Object());
  rect.SetHidden(screen.z < 0.0f);
  rect.SetScreenPosition({screen.x, screen.y});
}

}  // namespace game
