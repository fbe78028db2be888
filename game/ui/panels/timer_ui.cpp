// timer_ui.cpp - the count-down label.
#include "game/ui/panels/timer_ui.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"

namespace game {

// Counts down to an end time by adding elapsed real time to a UTC moment taken earlier. Init and a
// return of focus take that moment through TakeStartTime. Each OnFrame derives the present from
// it, and FormatSpan writes what is left into the buffer the label is set from.
void TimerUI::OnCreate() {
  _timerString.reserve(20);
  if (!_timer)
    if (engine::Label* label = Object().GetComponent<engine::Label>()) _timer = label->HandleAs<engine::Label>();
}

// The two readings belong together: OnFrame adds the real time passed since the second to the
// first.
void TimerUI::TakeStartTime() {
  const engine::Clock& clock = GetWorld().GetClock();
  _startTime = clock.UtcNow();
  startedAtRealTime_ = clock.RealTime();
}

void TimerUI::Init(TimePoint endTime) {
  TakeStartTime();
  _endTime = endTime;
}

void TimerUI::OnFocus(bool focused) {
  if (focused) TakeStartTime();
}

std::string_view TimerUI::FormatSpan(std::string& out, std::chrono::duration<double> remaining, bool needDays) {
  const double wholeSeconds = std::floor(remaining.count() > 0.0 ? remaining.count() : 0.0);
  const long long total = static_cast<long long>(wholeSeconds);
  const long long seconds = total % 60;
  const long long minutes = (total / 60) % 60;
  // 93784 seconds give 26 total hours, so the text reads 01:02:03:04 with days and 26:03:04
  // without.
  const long long totalHours = total / 3600;
  out.clear();
  if (needDays)
    fmt::format_to(std::back_inserter(out), "{:02}:{:02}:{:02}:{:02}", totalHours / 24, totalHours % 24, minutes, seconds);
  else
    fmt::format_to(std::back_inserter(out), "{:02}:{:02}:{:02}", totalHours, minutes, seconds);
  return out;
}

void TimerUI::OnFrame() {
  const engine::Clock& clock = GetWorld().GetClock();
  const auto sinceStart = std::chrono::duration<double>(clock.RealTime() - startedAtRealTime_);
  const TimePoint reference = _startTime + std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceStart);
  // In the last second the text is already all zeros, so that is what stays if a frame fell within
  // it.
  if (_endTime <= reference) return;
  FormatSpan(_timerString, _endTime - reference, _needDays);
  if (engine::Label* label = _timer.Get()) label->SetText(_timerString);
}

void TimerUI::Load(engine::Fields& fields) {
  _needDays = fields.Bool("_needDays", _needDays);
  fields.Ref("_timer", _timer);
}

}  // namespace game
