/*
 * Turns mouse and finger calls into PointerEvents, pushed to the caller's list in call order.
 * Between calls it remembers the button, the last mouse position and the touching fingers, which
 * lets it drop repeats and end presses later in ReleaseAll. Each change in the number of fingers
 * resets the pinch baseline, and FingerMove measures the next pinch step against it.
 */
#include "engine/platform/input_translator.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

namespace {

PointerEvent Event(int id, PointerEvent::Kind kind, glm::vec2 position) {
  PointerEvent event;
  event.id = id;
  event.kind = kind;
  event.position = position;
  return event;
}

}  // namespace

// ---- mouse ----

void PointerTranslator::MouseButton(bool down, glm::vec2 position, PointerInput& out) {
  mousePosition_ = position;
  // The position above is stored even for a repeat, since ReleaseAll sends its Up there.
  if (down == mouseDown_) return;
  mouseDown_ = down;
  out.Push(Event(kMousePointerId, down ? PointerEvent::Down : PointerEvent::Up, position));
}

void PointerTranslator::MouseMove(glm::vec2 position, PointerInput& out) {
  mousePosition_ = position;
  out.Push(Event(kMousePointerId, PointerEvent::Move, position));
}

void PointerTranslator::MouseWheel(glm::vec2 position, float notches, bool ctrlHeld,
                                   PointerInput& out) {
  if (notches == 0.0f) return;
  PointerEvent event = Event(ctrlHeld ? kPinchId : kMousePointerId, PointerEvent::Wheel, position);
  event.wheelDelta = notches;
  event.pinch = ctrlHeld;
  out.Push(event);
}

// ---- touch ----

PointerTranslator::Finger* PointerTranslator::FindFinger(int64_t device) {
  for (Finger& finger : fingers_)
    if (finger.device == device) return &finger;
  return nullptr;
}

int PointerTranslator::FreeFingerId() const {
  // Ends because the list is finite. With ids 1 and 2 down and 1 lifted, the next finger gets 1
  // again.
  for (int id = 1;; ++id) {
    const bool taken = std::any_of(fingers_.begin(), fingers_.end(),
                                   [id](const Finger& f) { return f.id == id; });
    if (!taken) return id;
  }
}

void PointerTranslator::StartPinchIfTwo() {
  // Must run after fingers_ changes. A third finger sets 0, which stops the pinch; back at two,
  // the distance is measured afresh, so the zoom doesn't jump.
  pinchDistance_ =
      fingers_.size() == 2 ? glm::length(fingers_[0].position - fingers_[1].position) : 0.0f;
}

void PointerTranslator::FingerDown(int64_t device, glm::vec2 position, PointerInput& out) {
  if (Finger* known = FindFinger(device)) {
    // A second down for a finger we think is touching: treat it as a move.
    FingerMove(known->device, position, out);
    return;
  }
  const int id = FreeFingerId();
  fingers_.push_back({device, id, position});
  out.Push(Event(id, PointerEvent::Down, position));
  StartPinchIfTwo();
}

void PointerTranslator::FingerMove(int64_t device, glm::vec2 position, PointerInput& out) {
  Finger* finger = FindFinger(device);
  if (!finger) return;
  finger->position = position;
  out.Push(Event(finger->id, PointerEvent::Move, position));
  // Two fingers that came down on the same spot have distance 0, which can't be divided by: this
  // move only sets the baseline.
  if (fingers_.size() != 2 || pinchDistance_ <= 0.0f) {
    StartPinchIfTwo();
    return;
  }
  const float distance = glm::length(fingers_[0].position - fingers_[1].position);
  if (distance <= 0.0f || distance == pinchDistance_) return;
  PointerEvent pinch =
      Event(kPinchId, PointerEvent::Wheel, (fingers_[0].position + fingers_[1].position) * 0.5f);
  // Relative to the last step, not to the pinch's start: 200 to 220 pixels gives (1.1 - 1) * 10 =
  // 1 notch.
  pinch.wheelDelta = (distance / pinchDistance_ - 1.0f) * kPinchWheelScale;
  pinch.pinch = true;
  out.Push(pinch);
  pinchDistance_ = distance;
}

void PointerTranslator::FingerUp(int64_t device, glm::vec2 position, PointerInput& out) {
  Finger* finger = FindFinger(device);
  if (!finger) return;
  out.Push(Event(finger->id, PointerEvent::Up, position));
  // The pointer's offset from data() is the index. The Up goes out first because erasing makes
  // finger stale.
  fingers_.erase(fingers_.begin() + (finger - fingers_.data()));
  StartPinchIfTwo();
}

void PointerTranslator::ReleaseAll(PointerInput& out) {
  if (mouseDown_) MouseButton(false, mousePosition_, out);
  for (const Finger& finger : fingers_) out.Push(Event(finger.id, PointerEvent::Up, finger.position));
  // A late FingerUp for one of these fingers then finds nothing and sends no second Up.
  fingers_.clear();
  pinchDistance_ = 0.0f;
}

}  // namespace engine
