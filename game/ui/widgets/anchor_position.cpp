// anchor_position.cpp - anchor following and the authoring aid.
#include "game/ui/widgets/anchor_position.h"

#include <glm/gtx/norm.hpp>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace game {

// Copies an anchor object's position onto the controller's own object, at creation and again each
// frame, and lets authoring code make, move or destroy that anchor. The two directions are
// opposite: Follow moves the object to the anchor, while GeneratePoint moves the anchor to the
// object. Without an anchor, Follow does nothing.
void AnchorPositionPoint::Load(engine::Fields& fields) { _radiusSize = fields.Float("_radiusSize", _radiusSize); }

void AnchorPositionController::OnCreate() { Follow(); }
void AnchorPositionController::OnFrame() { Follow(); }

void AnchorPositionController::Follow() {
  const engine::SceneObject* anchor = _anchorPoint.Get();
  if (!anchor) return;
  const glm::vec3 target = anchor->Position();
  // Both sides are squared, so no root is needed: 1e-10 stands for a gap of 1e-5 units.
  if (glm::distance2(Object().Position(), target) >= kSnapDistanceSquared) Object().SetPosition(target);
}

void AnchorPositionController::GeneratePoint(bool reset) {
  engine::SceneObject* anchor = _anchorPoint.Get();
  if (reset) {
    if (anchor) GetWorld().DestroyImmediate(anchor);
    _anchorPoint.Reset();
    // Leaves before the creation step below, so a reset ends with no anchor.
    return;
  }
  if (!anchor) {
    anchor = GetWorld().CreateObject("AnchorPositionPoint", _parentTransform.Get());
    anchor->AddComponent<AnchorPositionPoint>();
    _anchorPoint = anchor->GetHandle();
  } else {
    anchor->SetParent(_parentTransform.Get(), true);
  }
  anchor->SetPosition(Object().Position());
  anchor->SetRotation(Object().Rotation());
}

void AnchorPositionController::Load(engine::Fields& fields) {
  fields.Ref("_parentTransform", _parentTransform);
  fields.Ref("_anchorPoint", _anchorPoint);
}

}  // namespace game
