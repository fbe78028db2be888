// popup_text.h - one floating text that follows a point of the island on screen.
//
// Pooled: PopupTextHandler::AddHit sets it up and activates it; each frame, after every other
// update, it sits over its world point, rises by `speed` screen pixels a second and (with
// useFadeColor) fades out; once lifeTime is over it resets and deactivates itself, back in the
// pool. The camera is the world's first camera, taken at start; without one the text stays
// where it is.
//
// Scene fields: "speed" (100). The label is the one on this object (or its first child label).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Camera;
class Label;
class UiTransform;
}  // namespace engine

namespace game {

class PopupText : public engine::Component {
 public:
  float speed = 100.0f;
  float lifeTime = 0.0f;
  glm::vec3 hitPosition{0.0f};
  float curTime = 0.0f;
  glm::vec4 clear{1.0f, 1.0f, 1.0f, 0.0f};
  bool useFadeColor = false;
  glm::vec2 upPosition{0.0f};  // risen so far, screen pixels (upwards is positive)

  void SetOptions(float time, const glm::vec3& hitPos);
  void SetOptions(float time, const glm::vec3& hitPos, bool fadeColor, const glm::vec4& clearColor);

  engine::UiTransform* getTransform() const;
  // The label, found on first use: a pooled text is authored inactive, so it may be asked
  // before it was ever created.
  engine::Label* getText() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;

 private:
  mutable engine::Handle<engine::Label> _Text;
  engine::Handle<engine::Camera> _camera;
};

}  // namespace game
