/*
 * Places a UI node over a projected world point. OnEnable hooks the component into its object's
 * UiTransform and OnDisable unhooks it; Apply does the projection and leaves its results for the
 * getters.
 */
#include "engine/ui/world_anchor.h"

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_transform.h"

namespace engine {

void WorldAnchor::SetTarget(SceneObject* target) { target_ = target ? target->GetHandle() : Handle<SceneObject>(); }

void WorldAnchor::SetCamera(Camera* camera) {
  camera_ = camera ? camera->HandleAs<Camera>() : Handle<Camera>();
  cameraAuthored_ = camera != nullptr;
}

// An authored camera is final: if its handle is empty, no search replaces it. A found camera is
// kept until its handle tests empty, and a fruitless search is repeated only once the generation
// or object count differs.
Camera* WorldAnchor::FindCamera() {
  if (cameraAuthored_) return camera_.Get();
  World& world = GetWorld();
  // Searching every object is dear: only after a scene change or when objects came or went.
  if (!foundCamera_ && (foundGeneration_ != world.SceneGeneration() || foundObjectCount_ != world.ObjectCount())) {
    foundGeneration_ = world.SceneGeneration();
    foundObjectCount_ = world.ObjectCount();
    if (Camera* camera = world.FindFirst<Camera>()) foundCamera_ = camera->HandleAs<Camera>();
  }
  return foundCamera_.Get();
}

void WorldAnchor::Apply(UiTransform& node, glm::vec2 screenSize) {
  const SceneObject* target = target_.Get();
  const glm::vec3 world = (target ? target->Position() : point_) + worldOffset_;
  glm::vec3 projected;
  if (projection_) {
    projected = projection_(world, screenSize);
  } else if (Camera* camera = FindCamera()) {
    projected = camera->WorldToScreen(world, screenSize);
  } else {
    return;
  }
  screenPoint_ = {projected.x, projected.y};
  // Negated so that a NaN depth counts as behind, as zero does.
  behind_ = !(projected.z > 0.0f);
  if (hideWhenBehind_) node.SetHidden(behind_);
  if (behind_ && hideWhenBehind_) return;
  node.SetScreenPosition(screenPoint_);
  // Adds to the position just set, so it must come second.
  node.SetAnchoredPosition(node.AnchoredPosition() + screenOffset_);
}

void WorldAnchor::OnEnable() { UiTransform::Of(Object()).anchor_ = this; }

void WorldAnchor::OnDisable() {
  // An anchor that has since been replaced must not unhook its successor. The node is shown again
  // because this anchor's Apply would no longer do it.
  if (UiTransform* t = UiTransform::Find(Object()); t && t->anchor_ == this) {
    t->anchor_ = nullptr;
    t->SetHidden(false);
  }
}

void WorldAnchor::Load(Fields& fields) {
  fields.Ref("target", target_);
  point_ = fields.Vec3("point", point_);
  worldOffset_ = fields.Vec3("offset", worldOffset_);
  screenOffset_ = fields.Vec2("screenOffset", screenOffset_);
  hideWhenBehind_ = fields.Bool("hideWhenBehind", hideWhenBehind_);
  if (fields.Has("camera")) {
    cameraAuthored_ = true;
    fields.Ref("camera", camera_);
  }
}

}  // namespace engine
