// press_script.h - pointer presses by control name for island-sim --script.
//
// One press a line:
//   "<simulated seconds> <control path>"                  a click, e.g. "2.5 Hud/Panel/Button"
//   "<simulated seconds> hold <seconds> <control path>"   down now, up that much later (a buy
//                                                         button that repeats while held)
//   "<simulated seconds> type <control path> <text>"      taps a text field and types the rest
//                                                         of the line into it, e.g.
//                                                         "3 type DeleteDataPage/EmailField ana@example.com{Enter}"
// In typed text {Enter}, {Tab}, {Backspace}, {Delete}, {Left}, {Right}, {Home}, {End} and
// {Paste} (Ctrl+V) are those keys; {{ is a "{". The path of a typed line is one word.
// Blank lines and lines starting with '#' are skipped. A line that doesn't read is logged
// with its number and skipped; the other presses still run. Each hold has a finger of its
// own, so clicks and other holds go on while it is down; the release lands where the control
// is then (or where the finger went down, when the control is gone).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class TextInput;
class World;
}  // namespace engine

namespace sim {

struct ScriptedPress {
  double time = 0.0;
  std::string path;
  double hold = 0.0;  // seconds the finger stays down; 0: a click
  bool typing = false;
  std::string text;   // typing only: what to type, keys in braces
};

// Hands `text` to the keyboard as the window would: letters as text, {Key} as that key. False
// (nothing typed) when a brace names no key.
bool TypeText(std::string_view text, engine::TextInput& keyboard);

// False (logged) when the file can't be read; bad lines only cost themselves.
bool ReadPressScript(const std::string& file, std::vector<ScriptedPress>& presses);
std::vector<ScriptedPress> ParsePressScript(const std::string& text, const std::string& fileName);

// Presses, in time order, every scripted control whose time has come, and lifts the
// fingers of holds whose time is up.
class PressScript {
 public:
  explicit PressScript(std::vector<ScriptedPress> presses);
  void Step(engine::World& world);
  // Presses begun so far (a hold counts when it goes down).
  size_t Pressed() const { return next_; }
  // Holds still down.
  size_t Holding() const { return holds_.size(); }

 private:
  void Type(engine::World& world, const ScriptedPress& press);

  struct Hold {
    double releaseTime = 0.0;
    std::string path;
    int pointerId = 0;
  };
  std::vector<ScriptedPress> presses_;
  size_t next_ = 0;
  std::vector<Hold> holds_;
};

}  // namespace sim
