// routine.h - resumable routines written as C++20 coroutines.
//
//   engine::Routine Blink(Lamp* lamp) {
//     for (;;) {
//       lamp->Toggle();
//       co_await engine::Seconds(0.5);       // game time (scaled, stops when paused)
//     }
//   }
//   handle = StartRoutine(Blink(this));      // from a component: the first step runs now
//
// Waits: Seconds(x) (game time), RealSeconds(x), NextFrame(), Until(predicate). Every wait
// resumes on a later frame than the one it began in, never the same one. A routine may
// co_await another Routine: the inner one runs at once and the outer one goes on when the
// inner one ends. Routines belong to a Scheduler (one per World); they are stopped by
// handle, with their owner component, or when the owner's object is deactivated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/coroutine.h"
#include "engine/core/frame_pool.h"

namespace engine {

class Scheduler;

// What a suspended routine waits for. Filled in by the awaiters below.
struct RoutineWait {
  enum class Kind { None, GameSeconds, RealSeconds, NextFrame, Until };
  Kind kind = Kind::None;
  double wakeTime = 0.0;        // GameSeconds / RealSeconds: the clock value to reach
  uint64_t suspendFrame = 0;    // the frame the wait began in; wake no earlier than the next
  std::function<bool()> predicate;  // Until
};

namespace detail {
// The routine the scheduler is resuming right now on this thread (null outside a resume).
struct RoutineSlot;
RoutineSlot* CurrentRoutineSlot();
// Records the wait of the running routine. Returns false (and logs) outside a scheduler.
bool SetCurrentWait(RoutineWait::Kind kind, double seconds, std::function<bool()> predicate);
void SetCurrentLeaf(coro::coroutine_handle<> leaf);
}  // namespace detail

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    coro::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    coro::coroutine_handle<> continuation;  // the routine that awaits this one, if any
    // Frames come from the recycling pool: routines restarted every few seconds would
    // otherwise reach the heap every time.
    static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FramePool::Release(frame, size); }
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it inside the awaiting one.
  bool await_ready() const noexcept { return Done(); }
  coro::coroutine_handle<> await_suspend(coro::coroutine_handle<> parent) noexcept;
  void await_resume() noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// ---- waits -------------------------------------------------------------------------------

struct Seconds {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(coro::coroutine_handle<>) const {
    return detail::SetCurrentWait(RoutineWait::Kind::GameSeconds, seconds, {});
  }
  void await_resume() const noexcept {}
};

struct RealSeconds {
  explicit RealSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(coro::coroutine_handle<>) const {
    return detail::SetCurrentWait(RoutineWait::Kind::RealSeconds, seconds, {});
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(coro::coroutine_handle<>) const {
    return detail::SetCurrentWait(RoutineWait::Kind::NextFrame, 0.0, {});
  }
  void await_resume() const noexcept {}
};

// Waits until the predicate is true, tested once a frame from the next frame on.
struct Until {
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  bool await_suspend(coro::coroutine_handle<>) {
    return detail::SetCurrentWait(RoutineWait::Kind::Until, 0.0, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

// Identifies a started routine. Empty (id 0) when nothing was started.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine
