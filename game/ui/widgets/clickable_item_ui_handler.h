// clickable_item_ui_handler.h - a screen marker over a point of the island.
//
// The HUD sets targetPoint (a random-reward spot) and calls ChangeState when the free camera
// looks at it. Every frame the marker sits where the camera sees the point, _offset above it;
// a point behind the camera hides the marker rather than showing it mirrored. Enabling always
// starts in the default state.
//
// Scene fields: "_offset" (5, world units up), "_activeStateIcon", "_defaultStateIcon"
// (object ids of the two images). The camera is the world's first camera, taken at creation.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Camera;
class Image;
}  // namespace engine

namespace game {

class ClickableItemUIHandler : public engine::Component {
 public:
  float _offset = 5.0f;
  glm::vec3 targetPoint{0.0f};

  void ChangeState(bool active);
  bool IsActiveState() const { return active_; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnLateFrame() override;

 private:
  engine::Handle<engine::Image> _activeStateIcon;
  engine::Handle<engine::Image> _defaultStateIcon;
  engine::Handle<engine::Camera> _camera;
  bool active_ = false;
};

}  // namespace game
