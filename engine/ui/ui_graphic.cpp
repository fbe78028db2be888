/*
 * Registers each graphic in its object's UiTransform while enabled, which is the list UiSystem
 * prepares, draws and hit-tests.
 */
#include "engine/ui/ui_graphic.h"

#include <algorithm>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_transform.h"

namespace engine {

UiTransform& UiGraphic::Transform() const { return UiTransform::Of(Object()); }

void UiGraphic::OnEnable() { Transform().graphics_.push_back(this); }

void UiGraphic::OnDisable() {
  // Find may give null, in which case there is no list to leave.
  if (UiTransform* t = UiTransform::Find(Object())) std::erase(t->graphics_, this);
}

bool UiGraphic::Hit(glm::vec2 localPoint, const UiTransform& node) const { return node.Rect().Contains(localPoint); }

glm::vec4 UiGraphic::DrawColor(const UiTransform& node) const {
  // Component by component: alpha 0.5 under tint alpha 0.5 and group alpha 0.5 draws at 0.125.
  glm::vec4 c = color_ * tint_;
  c.a *= node.Alpha();
  return c;
}

void UiGraphic::LoadGraphic(Fields& fields) {
  color_ = fields.Color("color", color_);
  // Read after the colour, so "alpha" replaces the colour's own.
  color_.a = fields.Float("alpha", color_.a);
  raycastTarget_ = fields.Bool("raycastTarget", raycastTarget_);
}

}  // namespace engine
