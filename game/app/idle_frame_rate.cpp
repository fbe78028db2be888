// idle_frame_rate.cpp - full rate while something happens, the idle rate after a quiet spell.
#include "game/app/idle_frame_rate.h"

#include <algorithm>

namespace game {

void IdleFrameRate::SetIdleRate(int framesPerSecond) { idleRate_ = std::max(kLowestIdleRate, framesPerSecond); }

int IdleFrameRate::IdleRate() const { return fullRate_ > 0 ? std::min(idleRate_, fullRate_) : idleRate_; }

int IdleFrameRate::Update(double now, bool input, size_t animations) {
  if (!started_ || input || animations > 0) {
    started_ = true;
    lastActive_ = now;
  }
  idle_ = now - lastActive_ >= kIdleAfter;
  return Rate();
}

}  // namespace game
