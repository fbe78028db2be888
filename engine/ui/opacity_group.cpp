/*
 * Holds the alpha and input switches of a subtree, and is reachable through its transform's group_
 * pointer while enabled.
 */
#include "engine/ui/opacity_group.h"

#include <algorithm>
#include <cmath>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_transform.h"

namespace engine {

void OpacityGroup::SetAlpha(float alpha) {
  // std::clamp would let NaN through, so the previous alpha stays.
  if (std::isnan(alpha)) return;
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void OpacityGroup::OnEnable() { UiTransform::Of(Object()).group_ = this; }

void OpacityGroup::OnDisable() {
  if (UiTransform* t = UiTransform::Find(Object()); t && t->group_ == this) t->group_ = nullptr;
}

void OpacityGroup::Load(Fields& fields) {
  SetAlpha(fields.Float("alpha", alpha_));
  interactable_ = fields.Bool("interactable", interactable_);
  blocksInput_ = fields.Bool("blocksInput", blocksInput_);
}

}  // namespace engine
