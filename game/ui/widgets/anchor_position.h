// anchor_position.h - keeps an object glued to an anchor point, and the anchor itself.
//
// AnchorPositionController moves its object onto _anchorPoint at creation and every frame
// (when they are apart by more than a hair). Groups read _anchorPoint as the camera and effect
// anchor of a stage. GeneratePoint is the authoring aid: it makes the anchor where the object
// stands (or moves the one there is), or with reset destroys it.
//
// Scene fields: controller "_parentTransform", "_anchorPoint" (object ids, may be null);
// point "_radiusSize" (0.5, the marker sphere authors see).
#pragma once

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace game {

class AnchorPositionPoint : public engine::Component {
 public:
  float _radiusSize = 0.5f;

  void Load(engine::Fields& fields) override;
};

class AnchorPositionController : public engine::Component {
 public:
  static constexpr float kSnapDistanceSquared = 1e-10f;

  engine::SceneObject* AnchorPoint() const { return _anchorPoint.Get(); }
  void GeneratePoint(bool reset);

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Follow();

  engine::Handle<engine::SceneObject> _parentTransform;
  engine::Handle<engine::SceneObject> _anchorPoint;
};

}  // namespace game
