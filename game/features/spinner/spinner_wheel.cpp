// spinner_wheel.cpp - ticks of the wheel and the sector arithmetic.
#include "game/features/spinner/spinner_wheel.h"

#include <cmath>

namespace game {

void WheelMotion::Start(float reducer) {
  _multiplier = 1.0f;
  _reducer = reducer;
  _round1 = false;
  _start = true;
  isStoped = false;
}

bool WheelMotion::Tick() {
  bool cameToRest = false;
  if (_multiplier > 0.0f) {
    angle = WrapDegrees(angle + _multiplier * _speed);
  } else {
    isStoped = true;
    if (_start) {
      _start = false;
      cameToRest = true;
    }
  }
  if (_multiplier < _maxMultiplier && !_round1) {
    _multiplier += kAcceleration;
  } else {
    _round1 = true;
    if (_multiplier > 0.0f) _multiplier -= _reducer;
  }
  return cameToRest;
}

float WrapDegrees(float angle) {
  float wrapped = std::fmod(angle, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod of a tiny negative number plus 360 rounds to 360 itself in float.
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

namespace {

// The size sector k counts with: its own, or 1 for all when no size is positive.
float ShareOf(std::span<const float> sizes, size_t k, bool anyPositive) {
  if (!anyPositive) return 1.0f;
  return sizes[k] > 0.0f ? sizes[k] : 0.0f;
}

bool AnyPositive(std::span<const float> sizes) {
  for (float size : sizes)
    if (size > 0.0f) return true;
  return false;
}

}  // namespace

SectorArc SectorArcOf(std::span<const float> sizes, int index) {
  if (index < 0 || static_cast<size_t>(index) >= sizes.size()) return {};
  const bool anyPositive = AnyPositive(sizes);
  double total = 0.0, before = 0.0;
  for (size_t k = 0; k < sizes.size(); ++k) {
    const float share = ShareOf(sizes, k, anyPositive);
    if (k < static_cast<size_t>(index)) before += share;
    total += share;
  }
  const double own = ShareOf(sizes, static_cast<size_t>(index), anyPositive);
  return {static_cast<float>(before / total * 360.0), static_cast<float>(own / total * 360.0)};
}

int SectorUnderPointer(float wheelAngle, std::span<const float> sizes) {
  if (sizes.empty()) return -1;
  // Turning the wheel clockwise by a brings its own angle 360 - a under the fixed pointer.
  const double pointer = WrapDegrees(-WrapDegrees(wheelAngle));
  const bool anyPositive = AnyPositive(sizes);
  double total = 0.0;
  for (size_t k = 0; k < sizes.size(); ++k) total += ShareOf(sizes, k, anyPositive);
  const double target = pointer / 360.0 * total;
  double end = 0.0;
  int last = -1;
  for (size_t k = 0; k < sizes.size(); ++k) {
    const double share = ShareOf(sizes, k, anyPositive);
    if (share <= 0.0) continue;
    last = static_cast<int>(k);
    end += share;
    if (target < end) return last;
  }
  // Rounding can leave the very end of the turn past the last border: it is the last sector.
  return last;
}

}  // namespace game
