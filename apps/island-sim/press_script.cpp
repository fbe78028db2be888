#include "apps/island-sim/press_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/ui/ui_system.h"

namespace sim {

std::vector<ScriptedPress> ParsePressScript(const std::string& text, const std::string& fileName) {
  std::vector<ScriptedPress> presses;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t gap = line.find_first_of(" \t", start);
    const size_t pathStart = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
    double time = 0.0;
    const char* first = line.data() + start;
    const char* last = line.data() + (gap == std::string::npos ? line.size() : gap);
    const auto [ptr, ec] = std::from_chars(first, last, time);
    if (ec != std::errc() || ptr != last || !std::isfinite(time) || time < 0 ||
        pathStart == std::string::npos) {
      engine::Log::Error(fmt::format("{}:{}: expected \"<seconds> <control path>\"; line skipped",
                                     fileName, number));
      continue;
    }
    std::string path = line.substr(pathStart);
    path.erase(path.find_last_not_of(" \t\r") + 1);
    presses.push_back({time, std::move(path)});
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
  const double now = world.GetClock().Time() + 1e-9;
  while (next_ < presses_.size() && presses_[next_].time <= now) {
    const ScriptedPress& press = presses_[next_++];
    if (!engine::UiSystem::Get(world).Click(press.path))
      engine::Log::Error(fmt::format("Script: no control \"{}\" to press at {} s", press.path, press.time));
  }
}

}  // namespace sim
