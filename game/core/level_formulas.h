// level_formulas.h - the arithmetic that prices, income and progress share.
//
// Powers are taken in single precision on the level turned into a float, as the game has
// always done (so 2^1.1 is the float 2.143547, not the double). A level of 0 or less gives 0,
// which makes "factor * level^exponent" fall back to the factor at level 0 (see ScaledByLevel).
#pragma once

#include <cmath>
#include <cstdint>

namespace game {

// level^exponent in single precision; 0 for levels at or below 0 (0^x = 0, 1^x = 1).
inline float LevelPower(int32_t level, float exponent) {
  if (level <= 0) return 0.0f;
  return std::pow(static_cast<float>(level), exponent);
}

// factor * level^exponent, or the factor itself when that product is not positive (level 0,
// and any level whose power came out 0 or not a number).
inline double ScaledByLevel(double factor, int32_t level, float exponent) {
  const double scaled = factor * static_cast<double>(LevelPower(level, exponent));
  return scaled > 0.0 ? scaled : factor;
}

// sum / total in single precision; 0 when the total is 0 or less, so a location without any
// level to reach reads as no progress instead of NaN.
inline float LevelRatio(int64_t sum, int64_t total) {
  if (total <= 0) return 0.0f;
  return static_cast<float>(sum) / static_cast<float>(total);
}

}  // namespace game
