// spinner_wheel.h - the wheel's motion and which sector rests under the pointer.
//
//   WheelMotion wheel;                      // at rest, angle 0
//   wheel.Start(random.Range(0.1f, 0.7f));  // the slow-down of this spin
//   while (!wheel.Tick()) {}                // one tick = one 60th of a second
//   int won = SectorUnderPointer(wheel.angle, sizes);
//
// The motion is counted in ticks, not seconds: the multiplier climbs by 0.1 a tick from 1 to
// the top speed, then falls by the spin's reducer a tick until it reaches zero; each tick the
// wheel turns multiplier x speed degrees. The game runs the ticks at a fixed 60 a second
// whatever the frame rate, so a spin looks and lands the same on a slow phone as on a fast
// desktop. The outcome follows from the motion alone: there is no table of odds, a sector's
// chance is its share of the wheel.
//
// Angles are degrees, clockwise on screen. The pointer sits at the top; sector k covers the
// wheel's own angles [start_k, start_k + sweep_k), laid out clockwise from the top in list
// order, each sweep its size's share of the full turn. Every angle lands in exactly one
// sector: the ranges are half-open and cover the turn without gaps, so a border belongs to
// the sector that begins there.
#pragma once

#include <span>

namespace game {

struct WheelMotion {
  static constexpr float kTicksPerSecond = 60.0f;
  static constexpr float kAcceleration = 0.1f;  // multiplier added a tick while speeding up

  // ---- tuning ----
  float _speed = 1.0f;           // degrees a tick per unit of multiplier
  float _maxMultiplier = 15.0f;  // the top speed

  // ---- state ----
  float _multiplier = 0.0f;  // 0 at rest, 1 when a spin begins
  float _reducer = 0.0f;     // the slow-down a tick of the current spin
  bool _round1 = true;       // the speeding-up is over (true at rest)
  bool _start = false;       // a spin has begun and has not come to rest yet
  bool isStoped = true;      // the wheel is at rest
  float angle = 0.0f;        // the wheel's turn, 0 <= angle < 360

  // Begins a spin with this slow-down a tick.
  void Start(float reducer);
  // One tick of motion. True on the tick a spin comes to rest (once per spin).
  bool Tick();
};

// `angle` reduced to 0 <= a < 360.
float WrapDegrees(float angle);

// The start and sweep of sector `index` among sectors of these sizes (degrees). Sizes of 0 or
// less take no room; when none is positive every sector gets an equal share.
struct SectorArc {
  float start = 0.0f;
  float sweep = 0.0f;
};
SectorArc SectorArcOf(std::span<const float> sizes, int index);

// The sector under the top pointer when the wheel has turned `wheelAngle` degrees clockwise;
// -1 only when there are no sectors.
int SectorUnderPointer(float wheelAngle, std::span<const float> sizes);

}  // namespace game
