// toggle.h - an on/off control, alone or one of a group.
//
// A click flips it. onValueChanged(isOn) comes whenever the state changes, from code or by
// hand. The checkmark graphic is enabled exactly while it is on. In a ToggleGroup, turning
// one on turns the others off; turning the last one off is refused unless the group allows
// switching off.
#pragma once

#include <vector>

#include "engine/ui/ui_interactive.h"

namespace engine {

class ToggleGroup;

class Toggle final : public UiSelectable {
 public:
  Signal<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  UiGraphic* Checkmark() const { return checkmark_.Get(); }
  void SetCheckmark(UiGraphic* checkmark);
  ToggleGroup* Group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* group);

  void Load(Fields& fields) override;

 protected:
  bool WantsPress() const override { return true; }
  void OnPointerClick(const PointerInfo& pointer) override;
  void OnControlEnabled() override;
  void OnControlDisabled() override;

 private:
  friend class ToggleGroup;
  void Apply(bool on, bool notify);
  void ShowCheckmark();

  bool isOn_ = false;
  Handle<UiGraphic> checkmark_;
  Handle<ToggleGroup> group_;
};

class ToggleGroup final : public Component {
 public:
  bool AllowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }
  // The first toggle of the group that is on, or null.
  Toggle* ActiveToggle() const;
  const std::vector<Handle<Toggle>>& Toggles() const { return toggles_; }

  void Load(Fields& fields) override;

 private:
  friend class Toggle;
  void Add(Toggle* toggle);
  void Remove(Toggle* toggle);
  void TurnedOn(Toggle* toggle);
  bool AnyOtherOn(const Toggle* toggle) const;

  bool allowSwitchOff_ = false;
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine
