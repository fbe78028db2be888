// easing.h - the easing curves tweens use to shape their progress.
//
//   float eased = engine::Ease(engine::Easing::OutQuart, 0.5);   // 0.9375
//
// Ease(easing, t) maps progress t in [0, 1] to the eased progress. Every curve gives exactly
// 0 at t <= 0 and exactly 1 at t >= 1 (so a finished tween lands on its end value to the
// last bit); NaN counts as 0. In between, Back and Elastic overshoot below 0 or above 1 on
// purpose. The curves are the usual ones: In speeds up from rest, Out slows into the end,
// InOut does both, each half taking half the time.
//
// Content names an easing by its enumerator's name ("OutBack"); ParseEasing reads one and
// EasingName writes one.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Easing {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEasingCount = static_cast<int>(Easing::InOutBounce) + 1;

double Ease(Easing easing, double t);

// The enumerator's name ("InOutCubic"); "Linear" for a value outside the enum.
std::string_view EasingName(Easing easing);
// The easing with that exact name; empty for an unknown name (the caller logs and falls back).
std::optional<Easing> ParseEasing(std::string_view name);

}  // namespace engine
