// world_anchor.h - keeps a control over a point of the 3D world.
//
// Each layout the anchor projects its world point - the target object's position plus
// worldOffset, or the fixed point when there is no target - through the camera
// (Camera::WorldToScreen at the UiSystem's screen size) and moves its object so that the
// pivot sits there, plus screenOffset (canvas units). A point behind the camera hides the
// object (UiTransform::SetHidden) when hideWhenBehind is on. The camera is the one given, or
// else the first camera of the world; a projection function set in code replaces both.
// With no camera at all the object stays where it was.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/core/handle.h"

namespace engine {

class Camera;
class SceneObject;
class UiTransform;

class WorldAnchor final : public Component {
 public:
  // World point and screen size in; screen pixels (x, y) and the depth (z, negative behind) out.
  using Projection = std::function<glm::vec3(const glm::vec3& world, glm::vec2 screenSize)>;

  SceneObject* Target() const { return target_.Get(); }
  void SetTarget(SceneObject* target);
  const glm::vec3& WorldPoint() const { return point_; }
  void SetWorldPoint(const glm::vec3& point) { point_ = point; }
  const glm::vec3& WorldOffset() const { return worldOffset_; }
  void SetWorldOffset(const glm::vec3& offset) { worldOffset_ = offset; }
  glm::vec2 ScreenOffset() const { return screenOffset_; }
  void SetScreenOffset(glm::vec2 offset) { screenOffset_ = offset; }
  bool HideWhenBehind() const { return hideWhenBehind_; }
  void SetHideWhenBehind(bool hide) { hideWhenBehind_ = hide; }
  Camera* GetCamera() const { return camera_.Get(); }
  void SetCamera(Camera* camera);
  void SetProjection(Projection projection) { projection_ = std::move(projection); }

  // As of the last layout: the projected point (pixels) and whether it was behind.
  glm::vec2 ScreenPoint() const { return screenPoint_; }
  bool IsBehind() const { return behind_; }

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  // Moves the object; called by the layout before its rectangle is worked out.
  void Apply(UiTransform& node, glm::vec2 screenSize);
  Camera* FindCamera();

  Handle<SceneObject> target_;
  glm::vec3 point_{0.0f};
  glm::vec3 worldOffset_{0.0f};
  glm::vec2 screenOffset_{0.0f};
  bool hideWhenBehind_ = true;
  Handle<Camera> camera_;
  bool cameraAuthored_ = false;
  Handle<Camera> foundCamera_;
  uint64_t foundGeneration_ = ~0ull;  // when the camera was last looked for
  size_t foundObjectCount_ = 0;
  Projection projection_;
  glm::vec2 screenPoint_{0.0f};
  bool behind_ = false;
};

}  // namespace engine
