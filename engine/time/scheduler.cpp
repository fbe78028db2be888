/*
 * Runs coroutines and timed calls from a frame loop. Start and Step both go through Resume, which
 * publishes the slot in a thread-local; an awaiter running inside the coroutine finds it there and
 * records its wait, which WaitOver tests on later frames. Ended routines go through Recycle to the
 * free list, while their entries in the active list turn null until the sweep in Step, so indexes
 * hold during a pass. The clock has to be advanced between steps, or no recorded wait ends.
 */
#include "engine/time/scheduler.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/time/clock.h"

namespace engine {
namespace detail {
namespace {
thread_local RoutineSlot* currentSlot = nullptr;
}  // namespace

RoutineSlot* CurrentRoutineSlot() { return currentSlot; }

bool SetCurrentWait(RoutineWait::Kind kind, double seconds, std::function<bool()> predicate) {
  RoutineSlot* slot = currentSlot;
  if (!slot) {
    Log::Error("A routine waited outside the scheduler; the wait is skipped");
    return false;  // do not suspend: nobody would ever resume it
  }
  const Clock& clock = slot->scheduler->GetClock();
  slot->wait.kind = kind;
  slot->wait.suspendFrame = clock.FrameCount();
  slot->wait.predicate = std::move(predicate);
  // The wake time is fixed here: 0.5 seconds begun at game time 10 gives 10.5. Time overshot in
  // the waking frame is not carried into the next wait.
  if (kind == RoutineWait::Kind::GameSeconds) slot->wait.wakeTime = clock.Time() + seconds;
  if (kind == RoutineWait::Kind::RealSeconds) slot->wait.wakeTime = clock.RealTime() + seconds;
  return true;
}

void SetCurrentLeaf(coro::coroutine_handle<> leaf) {
  if (currentSlot) currentSlot->leaf = leaf;
}

}  // namespace detail

// ---- Routine -----------------------------------------------------------------------------

coro::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
  // An inner routine passes control straight to the one awaiting it, within the same frame. The
  // leaf moves first, because later wakes must resume the outer routine.
  coro::coroutine_handle<> continuation = finished.promise().continuation;
  if (continuation) {
    detail::SetCurrentLeaf(continuation);
    return continuation;
  }
  return coro::noop_coroutine();
}

// The coroutine still goes on to its final suspend, so a routine awaiting this one continues as
// after a normal end.
void Routine::promise_type::unhandled_exception() noexcept {
  Log::Error("A routine stopped on an exception");
}

// Returning the inner handle runs it at once; as the leaf, it is also what Resume wakes until it
// ends.
coro::coroutine_handle<> Routine::await_suspend(coro::coroutine_handle<> parent) noexcept {
  handle_.promise().continuation = parent;
  detail::SetCurrentLeaf(handle_);
  return handle_;
}

// ---- Scheduler ---------------------------------------------------------------------------

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}

// Destroying the root is enough: an awaited Routine held in its frame destroys the inner frame in
// turn.
Scheduler::~Scheduler() {
  for (auto& slot : slots_)
    if (slot->root) slot->root.destroy();
}

// Ids only grow and Recycle zeroes them, so an old handle can't match a slot that now serves
// another routine.
detail::RoutineSlot* Scheduler::Find(uint64_t id) const {
  if (id == 0) return nullptr;
  for (detail::RoutineSlot* slot : active_)
    if (slot && slot->id == id && !slot->stopped) return slot;
  return nullptr;
}

RoutineHandle Scheduler::Start(Routine routine, const void* owner, LifetimeToken ownerLife) {
  if (!routine.Valid() || routine.Done()) return {};
  detail::RoutineSlot* slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slots_.push_back(std::make_unique<detail::RoutineSlot>());
    slot = slots_.back().get();
  }
  slot->id = ++lastRoutineId_;
  slot->owner = owner;
  slot->ownerLife = std::move(ownerLife);
  slot->root = routine.Release();
  slot->leaf = slot->root;
  slot->scheduler = this;
  slot->stopped = false;
  slot->wait = {};
  // The slot is listed before its first step so that Find sees it from inside. That step may start
  // further routines behind it, so the entry is later cleared by index, not popped.
  const size_t index = active_.size();
  active_.push_back(slot);

  const uint64_t id = slot->id;
  if (Resume(*slot)) {
    Recycle(slot);
    active_[index] = nullptr;
    routinesDirty_ = true;
    return {};
  }
  return {id};
}

bool Scheduler::Resume(detail::RoutineSlot& slot) {
  // Saved because a step may call Start, which resumes another routine inside this one.
  detail::RoutineSlot* previous = detail::currentSlot;
  detail::currentSlot = &slot;
  slot.running = true;
  // Reset so that the check after the resume can tell whether the step recorded a new wait.
  slot.wait.kind = RoutineWait::Kind::None;
  slot.wait.predicate = nullptr;
  slot.leaf.resume();
  slot.running = false;
  detail::currentSlot = previous;
  if (slot.wait.kind == RoutineWait::Kind::None && !slot.root.done()) {
    // Suspended on something that isn't one of ours: try again next frame.
    slot.wait.kind = RoutineWait::Kind::NextFrame;
    slot.wait.suspendFrame = clock_.FrameCount();
  }
  return slot.stopped || slot.root.done();
}

void Scheduler::Recycle(detail::RoutineSlot* slot) {
  // The root is already empty when Stop destroyed the frame; destroying it twice would be
  // undefined.
  if (slot->root) slot->root.destroy();
  slot->root = {};
  slot->leaf = {};
  slot->owner = nullptr;
  slot->ownerLife.reset();
  slot->wait = {};
  slot->stopped = true;
  slot->id = 0;
  free_.push_back(slot);
}

void Scheduler::Stop(RoutineHandle handle) {
  detail::RoutineSlot* slot = Find(handle.id);
  if (!slot) return;
  // The slot stays in the active list, marked, until Step recycles it.
  slot->stopped = true;
  routinesDirty_ = true;
  // A routine stopping itself is torn down when its step returns; any other goes now, so
  // the locals of its frame are released with it.
  if (!slot->running && slot->root) {
    slot->root.destroy();
    slot->root = {};
  }
}

void Scheduler::StopAll(const void* owner) {
  // A null owner matches nothing, otherwise this would stop all routines started without an owner.
  if (!owner) return;
  for (detail::RoutineSlot* slot : active_)
    if (slot && slot->owner == owner && !slot->stopped) Stop({slot->id});
}

bool Scheduler::IsRunning(RoutineHandle handle) const { return Find(handle.id) != nullptr; }

size_t Scheduler::RoutineCount() const {
  return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](auto* slot) {
    return slot && !slot->stopped;
  }));
}

bool Scheduler::WaitOver(const detail::RoutineSlot& slot) const {
  const RoutineWait& wait = slot.wait;
  // A wait begun in frame 7 can end in frame 8 at the earliest, even one of zero seconds.
  if (clock_.FrameCount() <= wait.suspendFrame && wait.kind != RoutineWait::Kind::None) return false;
  // Ten steps of 0.1 sum to 0.9999999999999999, so without the slack a one-second wait would end a
  // frame late.
  constexpr double kSlack = 1e-9;  // frame deltas summed in double land a hair short
  switch (wait.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
      return true;
    case RoutineWait::Kind::GameSeconds:
      return clock_.Time() + kSlack >= wait.wakeTime;
    case RoutineWait::Kind::RealSeconds:
      return clock_.RealTime() + kSlack >= wait.wakeTime;
    case RoutineWait::Kind::Until:
      // An empty predicate counts as true, since calling an empty std::function throws.
      return !wait.predicate || wait.predicate();
  }
  return true;
}

TimerId Scheduler::Invoke(double delay, std::function<void()> call, const void* owner,
                          LifetimeToken ownerLife) {
  Timer timer;
  timer.id = ++lastTimerId_;
  timer.owner = owner;
  timer.ownerLife = std::move(ownerLife);
  timer.due = clock_.Time() + std::max(0.0, delay);
  timer.call = std::move(call);
  timers_.push_back(std::make_unique<Timer>(std::move(timer)));
  return lastTimerId_;
}

TimerId Scheduler::InvokeRepeating(double firstDelay, double period, std::function<void()> call,
                                   const void* owner, LifetimeToken ownerLife) {
  const TimerId id = Invoke(firstDelay, std::move(call), owner, std::move(ownerLife));
  if (period > 0.0) {
    // Invoke has just appended this timer, so it is the last one.
    timers_.back()->period = period;
  } else {
    Log::Error("A repeating call needs a period above zero; it will run once");
  }
  return id;
}

void Scheduler::Cancel(TimerId id) {
  for (auto& timer : timers_)
    if (timer && timer->id == id) {
      // Only marked here, because the timer may be the one whose call is running; Step erases it
      // later.
      timer->cancelled = true;
      timersDirty_ = true;
    }
}

void Scheduler::CancelAll(const void* owner) {
  if (!owner) return;
  for (auto& timer : timers_)
    if (timer && timer->owner == owner) {
      timer->cancelled = true;
      timersDirty_ = true;
    }
}

bool Scheduler::IsPending(TimerId id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const auto& timer) {
    return timer && timer->id == id && !timer->cancelled;
  });
}

void Scheduler::Step() {
  ++stepping_;
  // Routines, in start order. Routines started during this loop wait for the next frame.
  const size_t routineCount = active_.size();
  for (size_t i = 0; i < routineCount; ++i) {
    detail::RoutineSlot* slot = active_[i];
    if (!slot) continue;
    // Stop marks the slot, so the branch below recycles it in this same pass.
    if (!slot->stopped && slot->ownerLife && !slot->ownerLife->alive) Stop({slot->id});
    if (slot->stopped) {
      Recycle(slot);
      active_[i] = nullptr;
      routinesDirty_ = true;
      continue;
    }
    if (!WaitOver(*slot)) continue;
    if (Resume(*slot)) {
      Recycle(slot);
      active_[i] = nullptr;
      routinesDirty_ = true;
    }
  }
  if (routinesDirty_) {
    // Stopped slots that were not yet recycled (stopped outside the loop above).
    for (auto*& slot : active_)
      if (slot && slot->stopped) {
        Recycle(slot);
        slot = nullptr;
      }
    // Null entries are removed only after the loop, and the remaining ones keep their start order.
    std::erase(active_, nullptr);
    routinesDirty_ = false;
  }

  // Timed calls. A call may add or cancel calls: index access and owned timers keep that safe.
  const double now = clock_.Time() + 1e-9;
  // Counted after the routines have run: a zero-delay call made by a routine runs in this Step,
  // one made by a timed call waits for the next.
  const size_t timerCount = timers_.size();
  for (size_t i = 0; i < timerCount; ++i) {
    Timer* timer = timers_[i].get();
    if (timer->cancelled) continue;
    if (timer->ownerLife && !timer->ownerLife->alive) {
      timer->cancelled = true;
      timersDirty_ = true;
      continue;
    }
    // A long frame may cover several periods; pay each one (bounded, so a tiny period can't
    // stall the frame).
    for (int catchUp = 0; catchUp < 1000 && !timer->cancelled && timer->due <= now; ++catchUp) {
      // The due time moves before the call and from its old value, so repeats don't drift. With
      // due 1.0, period 0.5 and now 2.1, the call runs three times and due ends at 2.5. Calls
      // beyond the bound stay due for later frames.
      if (timer->period > 0.0) {
        timer->due += timer->period;
      } else {
        timer->cancelled = true;
        timersDirty_ = true;
      }
      timer->call();
    }
  }
  if (timersDirty_) {
    std::erase_if(timers_, [](const auto& timer) { return timer->cancelled; });
    timersDirty_ = false;
  }
  --stepping_;
}

}  // namespace engine
