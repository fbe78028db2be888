// clickable_item_ui_handler.cpp - the island marker.
#include "game/ui/widgets/clickable_item_ui_handler.h"

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace game {

// Projects a world point, raised by _offset, to the screen late in each frame and moves this
// object's UI rectangle there. The camera is kept in a handle from creation and searched for again
// when that handle is empty. Without a camera or a UI system the frame is skipped, and the marker
// keeps its last place and visibility.
void ClickableItemUIHandler::OnCreate() {
  if (engine::Camera* camera = GetWorld().FindFirst<engine::Camera>()) _camera = camera->HandleAs<engine::Camera>();
}

void ClickableItemUIHandler::OnEnable() { ChangeState(false); }

void ClickableItemUIHandler::ChangeState(bool active) {
  active_ = active;
  // Either icon may be missing; with both set, exactly one is switched on.
  if (engine::Image* icon = _activeStateIcon.Get()) icon->Object().SetActive(active);
  if (engine::Image* icon = _defaultStateIcon.Get()) icon->Object().SetActive(!active);
}

void ClickableItemUIHandler::OnLateFrame() {
  engine::Camera* camera = _camera.Get();
  if (!camera) {
    camera = GetWorld().FindFirst<engine::Camera>();
    if (!camera) return;
    _camera = camera->HandleAs<engine::Camera>();
  }
  engine::UiSystem* ui = engine::UiSystem::Find(GetWorld());
  if (!ui) return;
  // A targetPoint of (10, 2, 4) with an offset of 5 is projected from (10, 7, 4).
  const glm::vec3 screen = camera->WorldToScreen({targetPoint.x, targetPoint.y + _offset, targetPoint.z}, ui->ScreenSize());
  engine::UiTransform& rect = engine::UiTransform::Of(Object());
  rect.SetHidden(screen.z < 0.0f);
  rect.SetScreenPosition({screen.x, screen.y});
}

void ClickableItemUIHandler::Load(engine::Fields& fields) {
  _offset = fields.Float("_offset", _offset);
  fields.Ref("_activeStateIcon", _activeStateIcon);
  fields.Ref("_defaultStateIcon", _defaultStateIcon);
}

}  // namespace game
