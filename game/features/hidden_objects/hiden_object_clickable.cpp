// hiden_object_clickable.cpp - a placed gift's marker, its taps and its collection.
#include "game/features/hidden_objects/hiden_object_clickable.h"

#include "engine/camera/camera.h"
#include "engine/camera/touch_camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/pool/object_pool.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/feature_operations.h"
#include "game/features/hidden_objects/hiden_object_controller.h"

namespace game {

namespace {
// The burst's numbers are apart from the marker's own lift, which is public in the header.
constexpr float kBurstLift = 0.75f;   // world units above the gift the burst plays
constexpr double kBurstTime = 1.5;    // seconds the burst lives
constexpr const char* kBurst = "effects/NewStage";
}  // namespace

// One of two ways to a collection, the other being the marker's button set up in Place. Without a
// touch camera the marker still works.
void HidenObjectClickable::OnStart() {
  auto* touch = GetWorld().FindFirst<engine::TouchCamera>();
  if (!touch) return;
  touch->SubscribePicksOf(*this, [this] { TakeReward(); });
}

// Called by the controller after it takes the gift from the pool. The object may have been
// collected in an earlier use, so the collected flag and any old marker are cleared first. With no
// marker the gift can still be picked through the camera.
void HidenObjectClickable::Place(HidenObjectController& controller, int32_t typeID) {
  _hidenObjectController = controller.HandleAs<HidenObjectController>();
  _typeID = typeID;
  _isCollected = false;
  DropMarker();
  engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
  engine::SceneObject* parent = controller.MarkerParent();
  engine::SceneObject* marker = pool && parent ? pool->Spawn(controller._markerTemplate, parent) : nullptr;
  if (!marker) return;
  _marker = marker->GetHandle();
  if (auto* button = marker->GetComponent<engine::Button>()) {
    // Dropping this gift's own handler first keeps one tap from being answered twice if the marker
    // comes back from the pool.
    button->onClick.UnsubscribeOwner(Lifetime());
    button->onClick.Subscribe(Lifetime(), [this] { TakeReward(); });
  }
  // Puts the marker in place now, so it isn't seen where it was spawned until the next late frame.
  OnLateFrame();
}

// The marker sits where the camera sees the gift, hidden while the gift is behind it.
void HidenObjectClickable::OnLateFrame() {
  engine::SceneObject* marker = _marker.Get();
  engine::UiSystem* ui = engine::UiSystem::Find(GetWorld());
  engine::Camera* camera = GetWorld().FindFirst<engine::Camera>();
  if (!marker || !ui || !camera) return;
  const glm::vec3 screen = camera->WorldToScreen(Object().Position() + glm::vec3(0.0f, kMarkerLift, 0.0f), ui->ScreenSize());
  engine::UiTransform& rect = engine::UiTransform::Of(*marker);
  rect.SetHidden(screen.z < 0.0f);
  rect.SetScreenPosition({screen.x, screen.y});
}

void HidenObjectClickable::TakeReward() {
  // The pick and the marker can both report a tap; the second one stops here, so a gift is counted
  // once.
  if (_isCollected) return;
  _isCollected = true;
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  HidenObjectController* controller = _hidenObjectController.Get();
  engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
  if (pool) {
    const glm::vec3 at = Object().Position() + glm::vec3(0.0f, kBurstLift, 0.0f);
    // The burst hangs under the gift's parent, not under the gift, which is about to go back to
    // the pool.
    if (engine::SceneObject* burst = pool->Spawn(kBurst, Object().Parent(), at, Object().Rotation()))
      pool->Despawn(burst, kBurstTime);
  }
  engine::SceneObject* marker = _marker.Get();
  const engine::UiTransform* rect = marker ? engine::UiTransform::Find(*marker) : nullptr;
  const bool seen = rect != nullptr;  // tapped on screen: its icon flies from there
  // The position is read before DropMarker gives the marker back. A gift without a marker has no
  // screen point to fly from, so it is counted without a flight.
  const glm::vec2 from = seen ? rect->ScreenPosition() : glm::vec2(0.0f);
  DropMarker();
  // Counted before it goes, so its kind's count on the map falls with it.
  if (controller) {
    controller->CollectHidenObject(_typeID);
    if (seen) controller->FlyToPass(_typeID, from);
  }
  // Without a pool the gift is switched off instead, so it leaves the map either way.
  if (pool) pool->Despawn(&Object());
  else Object().SetActive(false);
}

// Covers a gift that goes away untapped. After TakeReward the handle is already empty and this
// does nothing.
void HidenObjectClickable::OnDisable() { DropMarker(); }

void HidenObjectClickable::DropMarker() {
  engine::SceneObject* marker = _marker.Get();
  // Cleared before the marker is despawned, so a repeated call finds nothing to return a second
  // time.
  _marker = {};
  if (!marker) return;
  // The pool may lend this marker to another gift, whose tap must not reach this one.
  if (auto* button = marker->GetComponent<engine::Button>()) button->onClick.UnsubscribeOwner(Lifetime());
  if (engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>()) pool->Despawn(marker);
}

}  // namespace game
