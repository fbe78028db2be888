// clock.h - the frame clock.
//
// Game time runs scaled by timeScale and stops while paused; real time always runs. Both
// advance only when the frame loop calls Advance(), so tests and the headless runner drive
// time by hand and nothing ever sleeps. The UTC wall clock is injectable for tests of
// timed features (daily rewards, offline earnings).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Clock {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  // Moves both clocks on by one frame of `realSeconds` (negative values count as 0).
  void Advance(double realSeconds);

  double Time() const { return time_; }            // game seconds since start
  double RealTime() const { return realTime_; }    // real seconds since start
  float DeltaTime() const { return deltaTime_; }   // game seconds of the current frame
  float RealDeltaTime() const { return realDeltaTime_; }
  uint64_t FrameCount() const { return frameCount_; }

  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

  // The current UTC date-time: the injected clock, or the system clock.
  std::chrono::system_clock::time_point UtcNow() const;
  void SetWallClock(WallClock wallClock) { wallClock_ = std::move(wallClock); }

 private:
  double time_ = 0.0;
  double realTime_ = 0.0;
  float deltaTime_ = 0.0f;
  float realDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  uint64_t frameCount_ = 0;
  WallClock wallClock_;
};

}  // namespace engine
