// refresh_pacer.cpp - the wanted period kept on average, or a frame at once on input.
#include "engine/platform/refresh_pacer.h"

#include <algorithm>

namespace engine {

bool RefreshPacer::Due(double seconds, bool input) {
  sinceFrame_ += seconds;
  if (framesPerSecond_ <= 0 || input) {
    schedule_ = 0.0;
  } else {
    const double period = 1.0 / framesPerSecond_;
    schedule_ += seconds;
    if (schedule_ + seconds * 0.5 < period) return false;
    // What the frame came early or late by is carried on, so 60 a second on a 144 Hz display
    // alternates two and three refreshes instead of always taking two (72).
    schedule_ = std::clamp(schedule_ - period, -period, period);
  }
  elapsed_ = sinceFrame_;
  sinceFrame_ = 0.0;
  return true;
}

}  // namespace engine
