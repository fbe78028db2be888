// touch_pad.cpp - presses on the interface that the camera must not take.
#include "game/world/touch_pad.h"

#include "engine/camera/touch_camera.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace game {

// Passes presses on the interface to the touch camera so that it leaves them alone. OnCreate
// settles which camera that is, and the two SetInput methods look it up through the handle on each
// call.
TouchPad* TouchPad::Instance() {
  static engine::SingleInstance<TouchPad> instance;
  return instance.Get();
}

void TouchPad::Load(engine::Fields& f) { f.Ref("touchInputController", touchInputController); }

void TouchPad::OnCreate() {
  // An authored camera wins; the search only fills an empty handle.
  if (!touchInputController)
    touchInputController = engine::HandleTo(GetWorld().FindFirst<engine::TouchCamera>(true));
}

void TouchPad::SetInputOnLockedArea() {
  if (engine::TouchCamera* touch = touchInputController.Get()) touch->SetLockedArea();
}

void TouchPad::SetInputOnBlockTouch() {
  if (engine::TouchCamera* touch = touchInputController.Get()) touch->SetBlockTouch();
}

}  // namespace game
