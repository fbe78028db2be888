// web_keyboard.h - typing in the browser, for the canvas window (web_window.cpp).
//
//   WebKeyboard keyboard;
//   keyboard.Poll(world);   // each frame: focus follows TextInput::Active(), typing goes there
//
// The canvas takes no keyboard focus and a phone shows its keyboard only for a text box, so
// while a field owns the world's TextInput a hidden one-pixel text input on the page holds the
// focus: its "input" events carry the letters (an input method's words, a phone keyboard, a
// paste - the browser lets a focused text box paste without asking) and its keydown the
// editing keys. With no field typing it lets go of the focus and what arrives is dropped.
#pragma once

namespace engine {

class World;

class WebKeyboard {
 public:
  void Poll(World* world);

 private:
  bool typing_ = false;
};

}  // namespace engine
