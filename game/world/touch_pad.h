// touch_pad.h - a surface of the interface that tells the touch camera a press is not its own.
//
//   TouchPad::Instance()->SetInputOnLockedArea();   // from a control's press: don't pan
//
// SetInputOnLockedArea marks the running gesture as started on the interface (no pan, pinch
// or pick until every pointer is up); SetInputOnBlockTouch blocks it the same way for a
// touch that must reach the camera not at all. PointerEnter/PointerExit keep isOnTouchPad.
// Without a touch camera both do nothing.
//
// Authored field: "touchInputController" (the touch camera; found in the scene when not
// authored).
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class TouchCamera;
}

namespace game {

class TouchPad : public engine::Component {
 public:
  bool isOnTouchPad = false;
  engine::Handle<engine::TouchCamera> touchInputController;

  static TouchPad* Instance();

  void SetInputOnLockedArea();
  void SetInputOnBlockTouch();
  void PointerEnter() { isOnTouchPad = true; }
  void PointerExit() { isOnTouchPad = false; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
};

}  // namespace game
