/*
 * Implements an on/off control and the group that keeps its members exclusive. State changes after
 * loading go through Toggle::Apply, which asks the group whether switching off is allowed, stores
 * the state and lets the group turn the others off through their own Apply. Toggles are listed in
 * their group only while enabled, so a disabled one neither blocks nor counts as on.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/scene/fields.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

// ---- Toggle ------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) { Apply(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
  if (on == isOn_) {
    ShowCheckmark();
    return;
  }
  ToggleGroup* group = group_.Get();
  // With A on and B off, clicking A finds no other one on and changes nothing.
  if (!on && group && !group->AllowSwitchOff() && !group->AnyOtherOn(this)) return;  // one must stay on
  // Stored before the group is told: the others ask AnyOtherOn when they are turned off, and must
  // find this toggle on.
  isOn_ = on;
  ShowCheckmark();
  if (on && group) group->TurnedOn(this);
  // Only this toggle's own signal can be silenced; those the group turns off still raise theirs,
  // and do so first.
  if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::SetCheckmark(UiGraphic* checkmark) {
  checkmark_ = checkmark ? checkmark->HandleAs<UiGraphic>() : Handle<UiGraphic>();
  ShowCheckmark();
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->Remove(this);
  group_ = group ? group->HandleAs<ToggleGroup>() : Handle<ToggleGroup>();
  // An inactive toggle is not listed yet; OnControlEnabled adds it later.
  if (group && IsActiveAndEnabled()) {
    group->Add(this);
    if (isOn_) group->TurnedOn(this);
  }
}

void Toggle::ShowCheckmark() {
  if (UiGraphic* checkmark = checkmark_.Get()) checkmark->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerInfo&) { SetIsOn(!isOn_); }

void Toggle::OnControlEnabled() {
  RefreshTint();
  ShowCheckmark();
  if (ToggleGroup* group = group_.Get()) {
    group->Add(this);
    // A toggle that comes back while on wins over the one that is on by then.
    if (isOn_) group->TurnedOn(this);
  }
}

void Toggle::OnControlDisabled() {
  UiSelectable::OnControlDisabled();
  if (ToggleGroup* group = group_.Get()) group->Remove(this);
}

void Toggle::Load(Fields& fields) {
  LoadSelectable(fields);
  isOn_ = fields.Bool("isOn", isOn_);
  fields.Ref("checkmark", checkmark_);
  fields.Ref("group", group_);
}

// ---- ToggleGroup -------------------------------------------------------------------------

void ToggleGroup::Add(Toggle* toggle) {
  // SetGroup and OnControlEnabled can both add the same toggle, so a repeat is ignored.
  for (const auto& t : toggles_)
    if (t.Get() == toggle) return;
  toggles_.push_back(toggle->HandleAs<Toggle>());
}

void ToggleGroup::Remove(Toggle* toggle) {
  // Also clears out handles whose toggle no longer exists.
  std::erase_if(toggles_, [toggle](const Handle<Toggle>& t) { return !t || t.Get() == toggle; });
}

void ToggleGroup::TurnedOn(Toggle* toggle) {
  // Copies: turning one off may raise its signal, whose handler may change the group.
  const std::vector<Handle<Toggle>> toggles = toggles_;
  for (const auto& t : toggles)
    if (Toggle* other = t.Get(); other && other != toggle && other->IsOn()) other->Apply(false, true);
}

bool ToggleGroup::AnyOtherOn(const Toggle* toggle) const {
  for (const auto& t : toggles_)
    if (const Toggle* other = t.Get(); other && other != toggle && other->IsOn()) return true;
  return false;
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (const auto& t : toggles_)
    if (Toggle* toggle = t.Get(); toggle && toggle->IsOn()) return toggle;
  return nullptr;
}

void ToggleGroup::Load(Fields& fields) { allowSwitchOff_ = fields.Bool("allowSwitchOff", allowSwitchOff_); }

}  // namespace engine
