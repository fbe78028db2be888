// input_translator.h - turns raw mouse and touch input into pointer events.
//
//   engine::PointerTranslator translator;
//   translator.FingerDown(sdlFingerId, position, input);   // -> PointerEvent Down, id 1
//   translator.FingerMove(...);                             // -> Move (and Wheel while pinching)
//
// Kept apart from SDL so that the web build can feed it the browser's events and the tests
// can feed it by hand. Positions are window pixels (see input.h).
//
// Rules:
// - The mouse is pointer 0; only the left button presses it. A second Down while it is
//   already down is ignored, as is an Up while it is up.
// - Each finger gets the lowest free id from 1 up, for as long as it touches.
// - While exactly two fingers touch, every move of either one also sends a pinch Wheel at
//   their midpoint (see input.h for the scale). The fingers' own Move events still come.
// - Ctrl+wheel is a pinch too (a laptop's touchpad zoom); a plain wheel is not.
// - ReleaseAll() ends every press with an Up where it last was: when the window loses focus,
//   a finger or button lifted outside must not leave a control held down.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/input.h"

namespace engine {

class PointerTranslator {
 public:
  void MouseButton(bool down, glm::vec2 position, PointerInput& out);
  void MouseMove(glm::vec2 position, PointerInput& out);
  // notches: positive when the wheel turns away from the user.
  void MouseWheel(glm::vec2 position, float notches, bool ctrlHeld, PointerInput& out);

  void FingerDown(int64_t finger, glm::vec2 position, PointerInput& out);
  void FingerMove(int64_t finger, glm::vec2 position, PointerInput& out);
  void FingerUp(int64_t finger, glm::vec2 position, PointerInput& out);

  void ReleaseAll(PointerInput& out);

  bool MouseDown() const { return mouseDown_; }
  size_t FingersDown() const { return fingers_.size(); }

 private:
  struct Finger {
    int64_t device;       // the platform's finger id
    int id;               // our pointer id
    glm::vec2 position;
  };

  Finger* FindFinger(int64_t device);
  int FreeFingerId() const;
  void StartPinchIfTwo();

  bool mouseDown_ = false;
  glm::vec2 mousePosition_{0.0f};
  std::vector<Finger> fingers_;   // in the order they came down
  float pinchDistance_ = 0.0f;    // the two fingers' distance at the last pinch event; 0: none
};

}  // namespace engine
