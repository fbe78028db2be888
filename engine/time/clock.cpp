/*
 * Accumulates both clocks in double from the same frame step; the float deltas are rounded copies
 * for that frame alone.
 */
#include "engine/time/clock.h"

namespace engine {

void Clock::Advance(double realSeconds) {
  if (!(realSeconds > 0.0)) realSeconds = 0.0;  // also catches NaN
  realDeltaTime_ = static_cast<float>(realSeconds);
  deltaTime_ = static_cast<float>(realSeconds * timeScale_);
  realTime_ += realSeconds;
  time_ += realSeconds * timeScale_;
  ++frameCount_;
}

std::chrono::system_clock::time_point Clock::UtcNow() const {
  return wallClock_ ? wallClock_() : std::chrono::system_clock::now();
}

}  // namespace engine
