/*
 * Turns lines of timed presses into a list sorted by time and plays it against the interface, one
 * step per frame. Text goes from ReadPressScript through ParsePressScript and ParsePressLine into
 * that list; Step then walks it with a cursor that doesn't go back, so the order by time must
 * hold. Clicks and holds go to the UiSystem, typed lines through Type and TypeText to the
 * TextInput service. A line that doesn't read is dropped while parsing; a press that finds no
 * control is logged while playing and counts as spent.
 */
#include "apps/island-sim/press_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/text_input.h"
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
  // `at` ends just behind the word, before the blank: "2.5 Hud/A" read from 0 gives "2.5" and
  // leaves `at` at 3, so a caller can still take the rest of the line whole.
  size_t end = line.find_first_of(" \t\r", start);
  if (end == std::string_view::npos) end = line.size();
  at = end;
  return line.substr(start, end - start);
}

bool ReadSeconds(std::string_view word, double& seconds) {
  if (word.empty()) return false;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), seconds);
  // The number must fill the word, so "2.5s" is refused. from_chars also accepts "inf" and "nan",
  // which would break the sort and the comparisons by time.
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(seconds) && seconds >= 0;
}

// One press from a line that is not blank nor a comment; false when it doesn't read.
bool ParsePressLine(std::string_view line, ScriptedPress& press) {
  size_t at = 0;
  if (!ReadSeconds(NextWord(line, at), press.time)) return false;
  // The second word is read with a copy of the position. When it is no verb, `at` still stands
  // before it and the word becomes the start of the path.
  size_t pathAt = at;
  const std::string_view verb = NextWord(line, pathAt);
  if (verb == "type") {
    at = pathAt;
    press.typing = true;
    press.path = std::string(NextWord(line, at));
    const size_t textStart = line.find_first_not_of(" \t", at);
    if (press.path.empty() || textStart == std::string_view::npos) return false;
    std::string_view text = line.substr(textStart);
    // Blanks at the end stay, since they are text to type; just the \r of a Windows line end goes.
    text = text.substr(0, text.find_last_not_of("\r") + 1);
    press.text = std::string(text);
    return true;
  }
  if (verb == "hold") {
    at = pathAt;
    // A hold of 0 seconds is refused because 0 in `hold` is what marks a click for Step.
    if (!ReadSeconds(NextWord(line, at), press.hold) || press.hold <= 0) return false;
  }
  const size_t pathStart = line.find_first_not_of(" \t", at);
  if (pathStart == std::string_view::npos) return false;
  std::string_view path = line.substr(pathStart);
  // A path may hold spaces inside, so only its end is trimmed. When nothing but \r is left, npos +
  // 1 wraps to 0 and the empty path is refused below.
  path = path.substr(0, path.find_last_not_of(" \t\r") + 1);
  if (path.empty()) return false;
  press.path = std::string(path);
  return true;
}

}  // namespace

bool TypeText(std::string_view text, engine::TextInput& keyboard) {
  struct Named {
    std::string_view name;
    engine::TextEvent::Key key;
  };
  static constexpr Named kKeys[] = {
      {"Enter", engine::TextEvent::Enter}, {"Tab", engine::TextEvent::Tab},
      {"Backspace", engine::TextEvent::Backspace}, {"Delete", engine::TextEvent::Delete},
      {"Left", engine::TextEvent::Left}, {"Right", engine::TextEvent::Right},
      {"Home", engine::TextEvent::Home}, {"End", engine::TextEvent::End},
      {"Paste", engine::TextEvent::Paste}};
  // Read it all first: a bad brace types nothing rather than half a line.
  std::vector<engine::TextEvent> events;
  std::string letters;
  const auto flush = [&] {
    if (!letters.empty()) events.push_back({engine::TextEvent::Text, std::move(letters)});
    // A moved-from string has no promised content, so it is cleared before more letters go in.
    letters.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      letters += text[i];
      continue;
    }
    // Tested before the key names, so "{{Enter}" types the letters "{Enter}" and presses no key.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      letters += '{';
      ++i;
      continue;
    }
    const size_t close = text.find('}', i);
    if (close == std::string_view::npos) return false;
    const std::string_view name = text.substr(i + 1, close - i - 1);
    const auto* named = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Named& k) { return k.name == name; });
    if (named == std::end(kKeys)) return false;
    // The letters collected so far go in ahead of the key, or "ab{Enter}" would press Enter before
    // "ab".
    flush();
    events.push_back({named->key, {}});
    i = close;
  }
  flush();
  for (const engine::TextEvent& event : events) {
    if (event.key == engine::TextEvent::Text)
      keyboard.Type(event.text);
    else
      keyboard.Press(event.key);
  }
  return true;
}

std::vector<ScriptedPress> ParsePressScript(const std::string& text, const std::string& fileName) {
  std::vector<ScriptedPress> presses;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines count too, so the logged number is the line's number in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    ScriptedPress press;
    if (!ParsePressLine(line, press)) {
      engine::Log::Error(fmt::format(
          "{}:{}: expected \"<seconds> <control path>\", \"<seconds> hold <seconds> <control path>\" or "
          "\"<seconds> type <control path> <text>\"; line skipped",
          fileName, number));
      continue;
    }
    presses.push_back(std::move(press));
  }
  // Stable, so presses with the same time run in the order of the file. Step stops at the first
  // press that isn't due and relies on this sort.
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
  // A time added up from steps like 1/60 can land a hair below the scripted second; without the
  // slack that press would come a frame late.
  const double now = world.GetClock().Time() + 1e-9;
  // Fingers come up before new ones go down, so a hold that ends as another begins on the
  // same control reads as two presses.
  for (size_t i = 0; i < holds_.size();) {
    if (holds_[i].releaseTime > now) {
      ++i;
      continue;
    }
    ui.Release(holds_[i].path, holds_[i].pointerId);
    // The next hold slides into place i, so the index stays where it is.
    holds_.erase(holds_.begin() + static_cast<long>(i));
  }
  while (next_ < presses_.size() && presses_[next_].time <= now) {
    // The cursor moves before the outcome is known: a failed press isn't tried again, yet
    // Pressed() counts it.
    const ScriptedPress& press = presses_[next_++];
    if (press.typing) {
      Type(world, press);
      continue;
    }
    if (press.hold <= 0) {
      if (!ui.Click(press.path))
        engine::Log::Error(fmt::format("Script: no control \"{}\" to press at {} s", press.path, press.time));
      continue;
    }
    int pointerId = 1;  // the lowest finger not holding anything (the mouse is 0)
    // With fingers 1 and 3 down this stops at 2.
    while (std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.pointerId == pointerId; }))
      ++pointerId;
    if (!ui.Press(press.path, pointerId)) {
      engine::Log::Error(fmt::format("Script: no control \"{}\" to hold at {} s", press.path, press.time));
      ui.Release(press.path, pointerId);  // a finger that went down on something else
      continue;
    }
    // The release counts from the scripted time, not from the frame that ran it: 0.5 s begun at
    // 2.0 ends at 2.5. Releases run before presses in a step, so even a hold shorter than a frame
    // stays down until the next step.
    holds_.push_back({press.time + press.hold, press.path, pointerId});
  }
}

}  // namespace sim

namespace sim {

void PressScript::Type(engine::World& world, const ScriptedPress& press) {
  // The tap focuses the field, which takes the keyboard at once.
  if (!engine::UiSystem::Get(world).Click(press.path)) {
    engine::Log::Error(fmt::format("Script: no text field \"{}\" to type into at {} s", press.path, press.time));
    return;
  }
  auto* keyboard = world.FindService<engine::TextInput>();
  // Checked after the click, because it is the click that can make the keyboard active.
  if (!keyboard || !keyboard->Active()) {
    engine::Log::Error(fmt::format("Script: \"{}\" takes no typing at {} s", press.path, press.time));
    return;
  }
  // The click has already happened by now, so a bad key name leaves the text untyped but doesn't
  // undo the tap.
  if (!TypeText(press.text, *keyboard))
    engine::Log::Error(fmt::format("Script: a key in braces that isn't one, typing into \"{}\" at {} s; nothing typed",
                                   press.path, press.time));
}

}  // namespace sim
