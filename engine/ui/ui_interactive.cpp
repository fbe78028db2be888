/*
 * Keeps controls listed in their object's UiTransform while enabled, and turns changes of their
 * state into tints and signals. UiSystem finds controls through that list, calls their pointer
 * methods and passes down what the opacity groups allow. A change of either flag ends in
 * OnInteractableChanged, which a UiSelectable answers by tinting its target graphic again.
 */
#include "engine/ui/ui_interactive.h"

#include <algorithm>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_transform.h"

namespace engine {

// ---- UiInteractive -----------------------------------------------------------------------

UiTransform& UiInteractive::Transform() const { return UiTransform::Of(Object()); }

void UiInteractive::SetInteractable(bool interactable) {
  if (interactable_ == interactable) return;
  interactable_ = interactable;
  OnInteractableChanged();
}

// Walks the parents' groups afresh instead of using groupsAllow_, so the answer is current even
// between layouts.
bool UiInteractive::IsInteractable() const {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  for (const UiTransform* t = UiTransform::Find(Object()); t; t = t->ParentTransform())
    if (t->group_ && !t->group_->Interactable()) return false;
  return true;
}

// The stored flag serves only to notice a change and raise the callback once, not on every pass.
void UiInteractive::SetGroupsAllow(bool allow) {
  if (groupsAllow_ == allow) return;
  groupsAllow_ = allow;
  OnInteractableChanged();
}

void UiInteractive::OnEnable() {
  Transform().interactives_.push_back(this);
  OnControlEnabled();
}

void UiInteractive::OnDisable() {
  if (UiTransform* t = UiTransform::Find(Object())) std::erase(t->interactives_, this);
  OnControlDisabled();
}

void UiInteractive::LoadInteractive(Fields& fields) { SetInteractable(fields.Bool("interactable", interactable_)); }

// ---- UiSelectable ------------------------------------------------------------------------

UiGraphic* UiSelectable::TargetGraphic() const {
  // Once a target was set explicitly, a null one stays null: the control then tints nothing and
  // doesn't fall back to its own graphic.
  if (targetSet_) return target_.Get();
  return Object().GetComponent<UiGraphic>();
}

void UiSelectable::SetTargetGraphic(UiGraphic* graphic) {
  // The old graphic goes back to white, or it would keep the last state's tint for good.
  if (UiGraphic* old = TargetGraphic()) old->SetTint(glm::vec4(1.0f));
  target_ = graphic ? graphic->HandleAs<UiGraphic>() : Handle<UiGraphic>();
  targetSet_ = true;
  RefreshTint();
}

void UiSelectable::SetColors(const glm::vec4& normal, const glm::vec4& pressed, const glm::vec4& disabled) {
  normalColor_ = normal;
  pressedColor_ = pressed;
  disabledColor_ = disabled;
  RefreshTint();
}

void UiSelectable::SetPressedLook(bool pressed) {
  pressedLook_ = pressed;
  RefreshTint();
}

void UiSelectable::RefreshTint() {
  UiGraphic* graphic = TargetGraphic();
  if (!graphic) return;
  // Disabled wins over pressed, so a control switched off under a finger shows the disabled
  // colour.
  if (!IsInteractable())
    graphic->SetTint(disabledColor_);
  else
    graphic->SetTint(pressedLook_ ? pressedColor_ : normalColor_);
}

void UiSelectable::LoadSelectable(Fields& fields) {
  LoadInteractive(fields);
  if (fields.Has("target")) {
    targetSet_ = true;
    fields.Ref("target", target_);
  }
  // The colours are only stored here; the graphic takes them at the next RefreshTint, such as the
  // one on enabling.
  normalColor_ = fields.Color("normalColor", normalColor_);
  pressedColor_ = fields.Color("pressedColor", pressedColor_);
  disabledColor_ = fields.Color("disabledColor", disabledColor_);
}

// ---- PointerEvents -----------------------------------------------------------------------

void PointerEvents::OnPointerDown(const PointerInfo& pointer) {
  // Counted before the signal, so a listener that asks IsPressed() already gets true.
  ++pressed_;
  onDown.Raise(pointer);
}

void PointerEvents::OnPointerUp(const PointerInfo& pointer, bool) {
  // Disabling zeroes the counts, so an up may arrive without a counted down; the test keeps the
  // count from going negative.
  if (pressed_ > 0) --pressed_;
  onUp.Raise(pointer);
}

void PointerEvents::OnPointerClick(const PointerInfo& pointer) { onClick.Raise(pointer); }

void PointerEvents::OnPointerEnter(const PointerInfo& pointer) {
  ++inside_;
  onEnter.Raise(pointer);
}

void PointerEvents::OnPointerExit(const PointerInfo& pointer) {
  if (inside_ > 0) --inside_;
  onExit.Raise(pointer);
}

void PointerEvents::OnControlDisabled() {
  inside_ = 0;
  pressed_ = 0;
}

}  // namespace engine
