#include "apps/island-sim/press_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/ui/ui_system.h"

namespace sim {

namespace {

// The next word of `line` from `at` (spaces and tabs between words); empty at the end.
std::string_view NextWord(std::string_view line, size_t& at) {
  const size_t start = line.find_first_not_of(" \t\r", at);
  if (start == std::string_view::npos) {
    at = line.size();
    return {};
  }
  size_t end = line.find_first_of(" \t\r", start);
  if (end == std::string_view::npos) end = line.size();
  at = end;
  return line.substr(start, end - start);
}

bool ReadSeconds(std::string_view word, double& seconds) {
  if (word.empty()) return false;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), seconds);
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(seconds) && seconds >= 0;
}

// One press from a line that is not blank nor a comment; false when it doesn't read.
bool ParsePressLine(std::string_view line, ScriptedPress& press) {
  size_t at = 0;
  if (!ReadSeconds(NextWord(line, at), press.time)) return false;
  size_t pathAt = at;
  if (NextWord(line, pathAt) == "hold") {
    at = pathAt;
    if (!ReadSeconds(NextWord(line, at), press.hold) || press.hold <= 0) return false;
  }
  const size_t pathStart = line.find_first_not_of(" \t", at);
  if (pathStart == std::string_view::npos) return false;
  std::string_view path = line.substr(pathStart);
  path = path.substr(0, path.find_last_not_of(" \t\r") + 1);
  if (path.empty()) return false;
  press.path = std::string(path);
  return true;
}

}  // namespace

std::vector<ScriptedPress> ParsePressScript(const std::string& text, const std::string& fileName) {
  std::vector<ScriptedPress> presses;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    ScriptedPress press;
    if (!ParsePressLine(line, press)) {
      engine::Log::Error(fmt::format(
          "{}:{}: expected \"<seconds> <control path>\" or \"<seconds> hold <seconds> <control path>\"; "
          "line skipped",
          fileName, number));
      continue;
    }
    presses.push_back(std::move(press));
  }
  std::stable_sort(presses.begin(), presses.end(),
                   [](const ScriptedPress& a, const ScriptedPress& b) { return a.time < b.time; });
  return presses;
}

bool ReadPressScript(const std::string& file, std::vector<ScriptedPress>& presses) {
  std::ifstream in(file);
  if (!in) {
    engine::Log::Error(fmt::format("Can't read the press script {}", file));
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  presses = ParsePressScript(text.str(), file);
  return true;
}

PressScript::PressScript(std::vector<ScriptedPress> presses) : presses_(std::move(presses)) {}

void PressScript::Step(engine::World& world) {
  engine::UiSystem& ui = engine::UiSystem::Get(world);
  const double now = world.GetClock().Time() + 1e-9;
  // Fingers come up before new ones go down, so a hold that ends as another begins on the
  // same control reads as two presses.
  for (size_t i = 0; i < holds_.size();) {
    if (holds_[i].releaseTime > now) {
      ++i;
      continue;
    }
    ui.Release(holds_[i].path, holds_[i].pointerId);
    holds_.erase(holds_.begin() + static_cast<long>(i));
  }
  while (next_ < presses_.size() && presses_[next_].time <= now) {
    const ScriptedPress& press = presses_[next_++];
    if (press.hold <= 0) {
      if (!ui.Click(press.path))
        engine::Log::Error(fmt::format("Script: no control \"{}\" to press at {} s", press.path, press.time));
      continue;
    }
    int pointerId = 1;  // the lowest finger not holding anything (the mouse is 0)
    while (std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.pointerId == pointerId; }))
      ++pointerId;
    if (!ui.Press(press.path, pointerId)) {
      engine::Log::Error(fmt::format("Script: no control \"{}\" to hold at {} s", press.path, press.time));
      ui.Release(press.path, pointerId);  // a finger that went down on something else
      continue;
    }
    holds_.push_back({press.time + press.hold, press.path, pointerId});
  }
}

}  // namespace sim
