// idle_frame_rate.h - the window's frame rate: full while the player plays or the interface
// moves, low while the game only idles on screen (a phone left on the table, a window in
// the corner of a desk), nothing while it can't be seen.
//
//   game::IdleFrameRate rate;                            // full 60, idle 20
//   rate.SetIdleRate(store.GetInt("uq.settings.idlefps", 20));
//   limiter.SetFramesPerSecond(rate.Update(realTime, hadInput, interfaceAnimations));
//
// The rate drops once kIdleAfter real seconds have passed since the last input AND no
// interface animation runs (tweens - which also move the camera's flights -, counting numbers,
// flying rewards). People, animals and boats walking about don't count: the world keeps
// moving at the low rate, just in fewer steps. Any input or any animation brings the full
// rate back on the same frame. A hidden or minimised window draws nothing (Draws()).
//
// A plain record of times: the caller hands it the clock, so tests drive it by hand.
#pragma once

#include <cstddef>

namespace game {

class IdleFrameRate {
 public:
  static constexpr double kIdleAfter = 10.0;  // real seconds without input before the drop
  static constexpr int kDefaultFullRate = 60;
  static constexpr int kDefaultIdleRate = 20;
  static constexpr int kLowestIdleRate = 1;   // a setting below this is taken as this

  explicit IdleFrameRate(int fullRate = kDefaultFullRate) : fullRate_(fullRate) {}

  // The idle rate from the player's setting; kept within 1 .. the full rate.
  void SetIdleRate(int framesPerSecond);
  // One frame at real time `now` (seconds, any origin): whether input arrived since the last
  // frame and how many interface animations run. Returns the rate to pace the next frame at.
  int Update(double now, bool input, size_t animations);
  // The window can be seen (not hidden, not minimised): only then is a frame drawn.
  void SetVisible(bool visible) { visible_ = visible; }

  int Rate() const { return idle_ ? IdleRate() : fullRate_; }
  bool Idle() const { return idle_; }
  bool Draws() const { return visible_; }
  int IdleRate() const;
  int FullRate() const { return fullRate_; }

 private:
  int fullRate_;                      // the window's cap (--fps); 0 or less: uncapped
  int idleRate_ = kDefaultIdleRate;
  double lastActive_ = 0.0;           // the last frame with input or an animation
  bool started_ = false;              // the first Update sets lastActive_: a fresh window is active
  bool idle_ = false;
  bool visible_ = true;
};

}  // namespace game
