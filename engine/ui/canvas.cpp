/*
 * Keeps the settings that decide how large an interface appears and works out its scale from them.
 * The setters clamp their input and mark the object's UiTransform dirty, so the change reaches the
 * next layout. While enabled, the canvas is known both to its UiTransform and to the world's
 * UiSystem; disabling undoes both links.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <string>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace engine {

void Canvas::SetReferenceSize(glm::vec2 size) {
  referenceSize_ = glm::max(size, glm::vec2(1.0f));
  if (UiTransform* t = UiTransform::Find(Object())) t->MarkDirty();
}

void Canvas::SetLandscapeReferenceSize(glm::vec2 size) {
  landscapeReferenceSize_ = glm::max(size, glm::vec2(0.0f));
  if (UiTransform* t = UiTransform::Find(Object())) t->MarkDirty();
}

bool Canvas::LandscapeFor(glm::vec2 screen) const {
  // Both sides must be at least 1 to switch the landscape reference on. A square screen counts as
  // portrait.
  return landscapeReferenceSize_.x >= 1.0f && landscapeReferenceSize_.y >= 1.0f && screen.x > screen.y;
}

float Canvas::ScaleOn(glm::vec2 screen) const {
  return ScaleFor(screen, LandscapeFor(screen) ? landscapeReferenceSize_ : referenceSize_, scaleMode_);
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
  scaleMode_ = mode;
  if (UiTransform* t = UiTransform::Find(Object())) t->MarkDirty();
}

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, CanvasScaleMode mode) {
  // Keeps the divisions below away from zero, as callers may pass any reference.
  reference = glm::max(reference, glm::vec2(1.0f));
  const float byWidth = screen.x / reference.x, byHeight = screen.y / reference.y;
  float scale = byWidth;
  switch (mode) {
    // A 1920 x 1080 screen with a 1080 x 1920 reference gives 1.78 by width and 0.5625 by height,
    // so Fit takes 0.5625.
    case CanvasScaleMode::Fit: scale = std::min(byWidth, byHeight); break;
    case CanvasScaleMode::MatchWidth: scale = byWidth; break;
    case CanvasScaleMode::MatchHeight: scale = byHeight; break;
  }
  // A zero-sized screen would give scale 0, and code that divides by the scale needs it positive.
  return scale > 1e-6f ? scale : 1e-6f;
}

void Canvas::OnEnable() {
  UiTransform::Of(Object()).canvas_ = this;
  UiSystem::Get(GetWorld()).AddCanvas(this);
}

void Canvas::OnDisable() {
  if (UiTransform* t = UiTransform::Find(Object()); t && t->canvas_ == this) t->canvas_ = nullptr;
  if (UiSystem* system = UiSystem::Find(GetWorld())) system->RemoveCanvas(this);
}

void Canvas::OnFocus(bool focused) {
  if (focused) return;
  if (UiSystem* system = UiSystem::Find(GetWorld())) system->CancelPointers();
}

void Canvas::Load(Fields& fields) {
  SetReferenceSize(fields.Vec2("referenceSize", referenceSize_));
  SetLandscapeReferenceSize(fields.Vec2("landscapeReferenceSize", landscapeReferenceSize_));
  if (fields.Has("scaleMode")) {
    const std::string mode = fields.String("scaleMode");
    if (mode == "fit")
      SetScaleMode(CanvasScaleMode::Fit);
    else if (mode == "matchWidth")
      SetScaleMode(CanvasScaleMode::MatchWidth);
    else if (mode == "matchHeight")
      SetScaleMode(CanvasScaleMode::MatchHeight);
    else
      fields.Fail("scaleMode", "expected \"fit\", \"matchWidth\" or \"matchHeight\"");
  }
  sortOrder_ = fields.Int("sortOrder", sortOrder_);
}

}  // namespace engine
