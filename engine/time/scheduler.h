// scheduler.h - runs routines and timed calls for one World.
//
// Start() runs the routine's first step at once, inside the call; later steps run in Step(),
// once a frame, in the order the routines were started. Delayed and repeating calls use game
// time. Every routine and call may have an owner token: when the owner dies (component
// destroyed) they are stopped; StopAll/CancelAll stop them early.
//
// Step() allocates nothing while no routine or call is started.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/time/routine.h"

namespace engine {

class Clock;

using TimerId = uint64_t;

namespace detail {
struct RoutineSlot {
  uint64_t id = 0;
  const void* owner = nullptr;       // who started it (for StopAll); may be null
  LifetimeToken ownerLife;           // stops it when the owner dies; may be empty
  Routine::Handle root;              // the outermost coroutine
  coro::coroutine_handle<> leaf;     // the innermost one, the one to resume
  RoutineWait wait;
  Scheduler* scheduler = nullptr;
  bool stopped = false;
  bool running = false;
};
}  // namespace detail

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the first step now. Returns an empty handle when the routine is empty or ended in
  // its first step.
  RoutineHandle Start(Routine routine, const void* owner = nullptr, LifetimeToken ownerLife = {});
  // Stops a routine (safe from inside the routine itself; the frame is destroyed once the
  // current step returns). Unknown or ended handles are ignored.
  void Stop(RoutineHandle handle);
  void StopAll(const void* owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t RoutineCount() const;

  // Calls `call` once after `delay` game seconds.
  TimerId Invoke(double delay, std::function<void()> call, const void* owner = nullptr,
                 LifetimeToken ownerLife = {});
  // Calls `call` after `firstDelay` and then every `period` game seconds. A period that is not
  // positive is an error: it is logged and the call runs once.
  TimerId InvokeRepeating(double firstDelay, double period, std::function<void()> call,
                          const void* owner = nullptr, LifetimeToken ownerLife = {});
  void Cancel(TimerId id);
  void CancelAll(const void* owner);
  bool IsPending(TimerId id) const;

  // One frame: wakes the routines whose wait is over, then runs due calls.
  void Step();

  const Clock& GetClock() const { return clock_; }

 private:
  struct Timer {
    TimerId id = 0;
    const void* owner = nullptr;
    LifetimeToken ownerLife;
    double due = 0.0;
    double period = -1.0;  // negative: once
    std::function<void()> call;
    bool cancelled = false;
  };

  bool Resume(detail::RoutineSlot& slot);  // true when the routine is over
  void Recycle(detail::RoutineSlot* slot);
  bool WaitOver(const detail::RoutineSlot& slot) const;
  detail::RoutineSlot* Find(uint64_t id) const;

  const Clock& clock_;
  std::vector<detail::RoutineSlot*> active_;            // start order
  std::vector<std::unique_ptr<detail::RoutineSlot>> slots_;  // owns every slot
  std::vector<detail::RoutineSlot*> free_;
  std::vector<std::unique_ptr<Timer>> timers_;  // owned: a running call must not move
  uint64_t lastRoutineId_ = 0;
  TimerId lastTimerId_ = 0;
  bool routinesDirty_ = false;
  bool timersDirty_ = false;
  int stepping_ = 0;
};

}  // namespace engine
