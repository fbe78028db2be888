// timer_ui.h - a count-down label to a date-time.
//
//   timer->Init(endTime);   // counts down from now (the world clock's UTC) to endTime
//
// Each frame the label shows what is left: "DD:HH:MM:SS" with _needDays, otherwise
// "HH:MM:SS" with the whole hours (a span of 1 day 2 hours reads "26:00:00"). Once the end is
// reached the label keeps its last text. The count runs from Init (and from the return of
// focus, which takes the clock's UTC again), not from the start of the application, so a
// timer started an hour into a session is not an hour short.
//
// Scene fields: "_needDays", "_timer" (object id of the label; the label on this object when
// absent). The text is built in a reused buffer: a frame allocates nothing.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Label;
}

namespace game {

class TimerUI : public engine::Component {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  bool _needDays = false;

  void Init(TimePoint endTime);
  // What is left of `remaining` as the label shows it (whole seconds, rounded down).
  static std::string_view FormatSpan(std::string& out, std::chrono::duration<double> remaining, bool needDays);

  TimePoint StartTime() const { return _startTime; }
  TimePoint EndTime() const { return _endTime; }
  const std::string& Text() const { return _timerString; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnFocus(bool focused) override;

 private:
  void TakeStartTime();

  engine::Handle<engine::Label> _timer;
  std::string _timerString;
  TimePoint _startTime{};
  TimePoint _endTime{};
  double startedAtRealTime_ = 0.0;  // the clock's real time when _startTime was taken
};

}  // namespace game
