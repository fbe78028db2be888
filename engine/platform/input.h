// input.h - pointer events, as the window hands them to the UI and the camera.
//
//   for (const engine::PointerEvent& e : input.Events()) {
//     if (e.kind == engine::PointerEvent::Down) ...   // e.id, e.position
//   }
//
// Mouse and touch look the same: the mouse is pointer 0 (the left button presses it; other
// buttons are ignored), each touch finger gets its own id starting at 1, reused once that
// finger is up. Positions are window pixels, origin top-left, y down (the same space as the
// UI draw list). A Move without a Down before it is a hovering mouse.
//
// Zoom arrives as Wheel events: the mouse wheel (positive is away from the user, one notch
// is 1), ctrl+wheel and two-finger pinches. A pinch is sent as Wheel events on the id of the
// pinch (kPinchId) at the middle of the two fingers, with wheelDelta the relative change in
// finger distance times kPinchWheelScale, so "spread the fingers" zooms in like "wheel away".
//
// PointerInput is the plain per-frame list the window fills and everyone reads; it is a world
// service (World::FindService<PointerInput>()), cleared by the app at the start of each frame.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct PointerEvent {
  enum Kind { Down, Move, Up, Wheel };

  int id = 0;                   // 0 the mouse, 1.. touch fingers, kPinchId a pinch
  Kind kind = Move;
  glm::vec2 position{0.0f};     // window pixels, origin top-left
  float wheelDelta = 0.0f;      // Wheel only: notches, positive zooms in
  bool pinch = false;           // Wheel only: came from two fingers or ctrl+wheel
};

constexpr int kMousePointerId = 0;
constexpr int kPinchId = 1000;
constexpr float kPinchWheelScale = 10.0f;  // a 10% spread counts as one wheel notch

// This frame's pointer events, in the order they happened.
class PointerInput {
 public:
  void Push(const PointerEvent& event) { events_.push_back(event); }
  const std::vector<PointerEvent>& Events() const { return events_; }
  // Keeps the capacity, so a steady frame allocates nothing.
  void Clear() { events_.clear(); }

 private:
  std::vector<PointerEvent> events_;
};

// Ctrl+Shift+letter chords the window saw: tools a player never needs (the developer panel)
// listen for them. A world has this service when something listens; the window adds to it.
class KeyChordInput {
 public:
  static constexpr size_t kMaxPending = 16;  // chords nobody takes are dropped past this

  // `letter` upper case, 'A'..'Z'.
  void Press(char letter) {
    if (pressed_.size() < kMaxPending) pressed_.push_back(letter);
  }
  // True once for each press of the chord.
  bool Take(char letter) {
    for (size_t i = 0; i < pressed_.size(); ++i) {
      if (pressed_[i] != letter) continue;
      pressed_.erase(pressed_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    return false;
  }

 private:
  std::vector<char> pressed_;
};

}  // namespace engine
