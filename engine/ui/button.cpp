/*
 * Follows one pointer through press, release and click: a press stores its id in heldBy_, letting
 * go moves the id to releasedBy_, and only a click carrying that id raises onClick.
 */
#include "engine/ui/button.h"

#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace engine {

double Button::HeldSeconds() const {
  if (heldBy_ < 0) return 0.0;
  return GetWorld().GetClock().RealTime() - pressedAt_;
}

void Button::OnPointerDown(const PointerInfo& pointer) {
  if (heldBy_ >= 0) return;  // another finger holds it
  heldBy_ = pointer.id;
  releasedBy_ = -1;
  pressedAt_ = GetWorld().GetClock().RealTime();
  SetPressedLook(true);
  onPress.Raise();
}

void Button::OnPointerUp(const PointerInfo& pointer, bool) {
  if (pointer.id != heldBy_) return;
  releasedBy_ = pointer.id;
  Release();
}

void Button::OnPointerClick(const PointerInfo& pointer) {
  if (pointer.id != releasedBy_) return;  // a second finger that never held it
  releasedBy_ = -1;
  onClick.Raise();
}

void Button::OnControlDisabled() {
  releasedBy_ = -1;
  if (heldBy_ >= 0) Release();
}

// heldBy_ is cleared before onRelease is raised, so a handler that asks IsHeld() already gets
// false.
void Button::Release() {
  heldBy_ = -1;
  SetPressedLook(false);
  onRelease.Raise();
}

void Button::Load(Fields& fields) { LoadSelectable(fields); }

}  // namespace engine
