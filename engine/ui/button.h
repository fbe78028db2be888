// button.h - a control that is pressed, held, released and clicked.
//
//   button->onClick.Subscribe(owner->Lifetime(), [] { ... });
//   if (button->IsHeld()) ...   // e.g. buy once per frame while held
//
// onPress comes when a pointer goes down on it, onRelease when that pointer comes up (or
// the press ends otherwise: a parent scroll view takes it over as a drag, the pointers are
// reset, the button is disabled or deactivated), onClick after onRelease when the pointer
// came up over the button without dragging. Only one pointer holds it at a time. A button
// that is not interactable takes presses (nothing under it reacts) but raises nothing and
// shows its disabled colour.
#pragma once

#include "engine/ui/ui_interactive.h"

namespace engine {

class Button final : public UiSelectable {
 public:
  Signal<> onClick;
  Signal<> onPress;
  Signal<> onRelease;

  bool IsHeld() const { return heldBy_ >= 0; }
  // Real seconds since the press began (0 when not held).
  double HeldSeconds() const;

  void Load(Fields& fields) override;

 protected:
  bool WantsPress() const override { return true; }
  void OnPointerDown(const PointerInfo& pointer) override;
  void OnPointerUp(const PointerInfo& pointer, bool cancelled) override;
  void OnPointerClick(const PointerInfo& pointer) override;
  void OnControlDisabled() override;

 private:
  void Release();

  int heldBy_ = -1;      // the pointer holding it, -1 none
  int releasedBy_ = -1;  // the pointer that just let go, whose click may follow
  double pressedAt_ = 0.0;
};

}  // namespace engine
