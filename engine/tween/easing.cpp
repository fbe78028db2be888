/*
 * Turns linear progress into eased progress. Ease handles the ends and anything outside them, so
 * Curve sees only values strictly between 0 and 1. The power and bounce helpers build the Out and
 * InOut forms by mirroring and halving one base shape. Names and enum values convert through one
 * table indexed by the enum's number.
 */
#include "engine/tween/easing.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;              // the classic 10% overshoot of the Back curves
constexpr double kBackInOut = kBack * 1.525;   // the same overshoot when each half is squeezed
constexpr double kElastic = 2.0 * kPi / 3.0;   // three wobbles over the curve
constexpr double kElasticInOut = 2.0 * kPi / 4.5;

// Multiplies power - 1 times, so a power of 1 or less gives t itself.
double Power(double t, int power) {
  double result = t;
  for (int i = 1; i < power; ++i) result *= t;
  return result;
}

double InPower(double t, int power) { return Power(t, power); }
// The In curve turned half a circle: at t = 0.25 with power 2 it gives 1 - 0.5625 = 0.4375.
double OutPower(double t, int power) { return 1.0 - Power(1.0 - t, power); }
// With power 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; both halves meet at 0.5.
double InOutPower(double t, int power) {
  // Each half is the In (or Out) curve squeezed into half the time and half the height.
  return t < 0.5 ? Power(2.0 * t, power) / 2.0 : 1.0 - Power(2.0 - 2.0 * t, power) / 2.0;
}

double OutBounce(double t) {
  // Four parabolic hops, each lower than the one before, the last ending at 1.
  constexpr double n = 7.5625;
  // n is d squared, so the first hop reaches exactly 1 at t = 1 / d. Each later hop shifts t to
  // its own middle and adds its lowest height; the second bottoms at 0.75 and is back at 1 half a
  // unit of 1 / d later (0.25 + 0.75). Changing one constant alone would break the joins.
  constexpr double d = 2.75;
  if (t < 1.0 / d) return n * t * t;
  if (t < 2.0 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double Curve(Easing easing, double t) {
  switch (easing) {
    case Easing::Linear: return t;
    case Easing::InQuad: return InPower(t, 2);
    case Easing::OutQuad: return OutPower(t, 2);
    case Easing::InOutQuad: return InOutPower(t, 2);
    case Easing::InCubic: return InPower(t, 3);
    case Easing::OutCubic: return OutPower(t, 3);
    case Easing::InOutCubic: return InOutPower(t, 3);
    case Easing::InQuart: return InPower(t, 4);
    case Easing::OutQuart: return OutPower(t, 4);
    case Easing::InOutQuart: return InOutPower(t, 4);
    case Easing::InQuint: return InPower(t, 5);
    case Easing::OutQuint: return OutPower(t, 5);
    case Easing::InOutQuint: return InOutPower(t, 5);
    case Easing::InSine: return 1.0 - std::cos(t * kPi / 2.0);
    case Easing::OutSine: return std::sin(t * kPi / 2.0);
    case Easing::InOutSine: return (1.0 - std::cos(kPi * t)) / 2.0;
    case Easing::InExpo: return std::exp2(10.0 * t - 10.0);
    case Easing::OutExpo: return 1.0 - std::exp2(-10.0 * t);
    case Easing::InOutExpo:
      return t < 0.5 ? std::exp2(20.0 * t - 10.0) / 2.0 : (2.0 - std::exp2(10.0 - 20.0 * t)) / 2.0;
    // The root needs t within -1 to 1, which the clamping in Ease ensures.
    case Easing::InCirc: return 1.0 - std::sqrt(1.0 - t * t);
    case Easing::OutCirc: return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Easing::InOutCirc:
      return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                     : (std::sqrt(1.0 - Power(2.0 - 2.0 * t, 2)) + 1.0) / 2.0;
    // Dips below 0 before rising: t = 0.5 gives about -0.088, so callers must accept results
    // outside 0 to 1.
    case Easing::InBack: return (kBack + 1.0) * t * t * t - kBack * t * t;
    case Easing::OutBack: {
      const double u = t - 1.0;
      return 1.0 + (kBack + 1.0) * u * u * u + kBack * u * u;
    }
    case Easing::InOutBack: {
      if (t < 0.5) {
        const double u = 2.0 * t;
        return u * u * ((kBackInOut + 1.0) * u - kBackInOut) / 2.0;
      }
      const double u = 2.0 * t - 2.0;
      return (u * u * ((kBackInOut + 1.0) * u + kBackInOut) + 2.0) / 2.0;
    }
    case Easing::InElastic:
      return -std::exp2(10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * kElastic);
    case Easing::OutElastic:
      // The 0.75 shift makes the sine -1 at t = 0, so the curve starts from 0.
      return std::exp2(-10.0 * t) * std::sin((10.0 * t - 0.75) * kElastic) + 1.0;
    case Easing::InOutElastic:
      return t < 0.5
                 ? -(std::exp2(20.0 * t - 10.0) * std::sin((20.0 * t - 11.125) * kElasticInOut)) / 2.0
                 : std::exp2(10.0 - 20.0 * t) * std::sin((20.0 * t - 11.125) * kElasticInOut) / 2.0 +
                       1.0;
    case Easing::InBounce: return 1.0 - OutBounce(1.0 - t);
    case Easing::OutBounce: return OutBounce(t);
    case Easing::InOutBounce:
      return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
  }
  return t;  // a value outside the enum plays as Linear
}

// The position of a name is its enum value, so the order here has to follow the Easing enum; a
// swap would mislabel curves in both directions.
constexpr std::array<std::string_view, kEasingCount> kNames = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

// NaN also gives 0, because the first test is written to fail for it.
double Ease(Easing easing, double t) {
  // The ends are pinned here rather than trusted to the formulas: Expo and Elastic only
  // approach 0 and 1, and float rounding would leave tweens a hair short of their targets.
  if (!(t > 0.0)) return 0.0;
  if (t >= 1.0) return 1.0;
  return Curve(easing, t);
}

// A value outside the enum is named "Linear", matching how Curve plays it.
std::string_view EasingName(Easing easing) {
  const int index = static_cast<int>(easing);
  return index >= 0 && index < kEasingCount ? kNames[index] : kNames[0];
}

// The match is exact, including case; an unknown name gives an empty result, leaving the fallback
// to the caller.
std::optional<Easing> ParseEasing(std::string_view name) {
  for (int i = 0; i < kEasingCount; ++i)
    if (kNames[i] == name) return static_cast<Easing>(i);
  return std::nullopt;
}

}  // namespace engine
