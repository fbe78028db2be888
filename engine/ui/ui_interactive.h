// ui_interactive.h - the base of everything that takes pointer events, and PointerEvents.
//
// The UiSystem hit-tests the graphics (see ui_system.h) and hands each event to the nearest
// component on the hit object or above it that wants that kind of event:
//   press    down, up and click (a click is an up over the same control, with no drag between)
//   drag     begins once the pointer has moved DragThreshold pixels from the press
//   wheel    mouse wheel (pinches are left to the camera)
//   hover    enter and exit, as the pointer moves over and off
// A control that is not interactable - its own flag, or an opacity group above it with
// interactable off - still takes the event, so nothing under it reacts, but does nothing.
//
// UiSelectable adds the look of a control: a target graphic tinted by state (normal,
// pressed, disabled).
#pragma once

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/core/handle.h"
#include "engine/signal/signal.h"

namespace engine {

class UiGraphic;
class UiTransform;

struct PointerInfo {
  int id = 0;                      // the pointer (0 the mouse, 1.. touches)
  glm::vec2 position{0.0f};        // screen pixels, now
  glm::vec2 pressPosition{0.0f};   // where it went down
  glm::vec2 delta{0.0f};           // since this pointer's previous event, pixels
  float wheelDelta = 0.0f;         // wheel notches, positive away from the user
};

class UiInteractive : public Component {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Its own flag, enabled on an active object, and no opacity group above says no.
  bool IsInteractable() const;

  UiTransform& Transform() const;

 protected:
  void OnEnable() final;
  void OnDisable() final;
  // For subclasses, in place of OnEnable and OnDisable.
  virtual void OnControlEnabled() {}
  virtual void OnControlDisabled() {}

  virtual bool WantsPress() const { return false; }
  virtual bool WantsDrag() const { return false; }
  virtual bool WantsWheel() const { return false; }
  virtual bool WantsHover() const { return false; }

  virtual void OnPointerDown(const PointerInfo& /*pointer*/) {}
  // `cancelled`: the press was taken over by a drag of a parent, or the pointers were reset.
  virtual void OnPointerUp(const PointerInfo& /*pointer*/, bool /*cancelled*/) {}
  virtual void OnPointerClick(const PointerInfo& /*pointer*/) {}
  virtual void OnBeginDrag(const PointerInfo& /*pointer*/) {}
  virtual void OnDrag(const PointerInfo& /*pointer*/) {}
  virtual void OnEndDrag(const PointerInfo& /*pointer*/) {}
  virtual void OnWheel(const PointerInfo& /*pointer*/) {}
  virtual void OnPointerEnter(const PointerInfo& /*pointer*/) {}
  virtual void OnPointerExit(const PointerInfo& /*pointer*/) {}
  // The answer of IsInteractable() may have changed.
  virtual void OnInteractableChanged() {}

  void LoadInteractive(Fields& fields);

 private:
  friend class UiSystem;
  void SetGroupsAllow(bool allow);

  bool interactable_ = true;
  bool groupsAllow_ = true;  // as of the last layout
};

// A control with a look: a graphic tinted by the control's state.
class UiSelectable : public UiInteractive {
 public:
  // The tinted graphic; by default the graphic on the control's own object.
  UiGraphic* TargetGraphic() const;
  void SetTargetGraphic(UiGraphic* graphic);

  const glm::vec4& NormalColor() const { return normalColor_; }
  const glm::vec4& PressedColor() const { return pressedColor_; }
  const glm::vec4& DisabledColor() const { return disabledColor_; }
  void SetColors(const glm::vec4& normal, const glm::vec4& pressed, const glm::vec4& disabled);

 protected:
  void SetPressedLook(bool pressed);
  void RefreshTint();
  void OnInteractableChanged() override { RefreshTint(); }
  void OnControlEnabled() override { RefreshTint(); }
  // The plain pressed look while a finger is down; controls with more to do override these.
  void OnPointerDown(const PointerInfo&) override { SetPressedLook(true); }
  void OnPointerUp(const PointerInfo&, bool) override { SetPressedLook(false); }
  void OnControlDisabled() override { SetPressedLook(false); }
  void LoadSelectable(Fields& fields);

 private:
  Handle<UiGraphic> target_;
  bool targetSet_ = false;  // chosen explicitly (else the object's own graphic)
  bool pressedLook_ = false;
  glm::vec4 normalColor_{1.0f};
  glm::vec4 pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
};

// Raw pointer events of an object, for game code: a touch pad that tells the camera a touch
// began on the interface, a label whose links are clicked (see Label::LinkAt).
class PointerEvents final : public UiInteractive {
 public:
  Signal<const PointerInfo&> onDown;
  Signal<const PointerInfo&> onUp;
  Signal<const PointerInfo&> onClick;
  Signal<const PointerInfo&> onEnter;
  Signal<const PointerInfo&> onExit;

  bool IsPointerInside() const { return inside_ > 0; }
  bool IsPressed() const { return pressed_ > 0; }

 protected:
  bool WantsPress() const override { return true; }
  bool WantsHover() const override { return true; }
  void OnPointerDown(const PointerInfo& pointer) override;
  void OnPointerUp(const PointerInfo& pointer, bool cancelled) override;
  void OnPointerClick(const PointerInfo& pointer) override;
  void OnPointerEnter(const PointerInfo& pointer) override;
  void OnPointerExit(const PointerInfo& pointer) override;
  void OnControlDisabled() override;

 private:
  int inside_ = 0;   // pointers over it
  int pressed_ = 0;  // pointers pressing it
};

}  // namespace engine
