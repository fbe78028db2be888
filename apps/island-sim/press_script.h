// press_script.h - pointer presses by control name for island-sim --script.
//
// One press a line: "<simulated seconds> <control path>", e.g. "2.5 Hud/Panel/Button".
// Blank lines and lines starting with '#' are skipped. A line that doesn't read is logged
// with its number and skipped; the other presses still run.
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace sim {

struct ScriptedPress {
  double time = 0.0;
  std::string path;
};

// False (logged) when the file can't be read; bad lines only cost themselves.
bool ReadPressScript(const std::string& file, std::vector<ScriptedPress>& presses);
std::vector<ScriptedPress> ParsePressScript(const std::string& text, const std::string& fileName);

// Presses, in time order, every scripted control whose time has come.
class PressScript {
 public:
  explicit PressScript(std::vector<ScriptedPress> presses);
  void Step(engine::World& world);
  size_t Pressed() const { return next_; }

 private:
  std::vector<ScriptedPress> presses_;
  size_t next_ = 0;
};

}  // namespace sim
