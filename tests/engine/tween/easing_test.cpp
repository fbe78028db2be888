// Easing curves: exact ends for every curve, known values inside, the mirror relations that
// catch a sign or offset slip in one of the formulas, and the names content uses.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/easing.h"

namespace engine {
namespace {

Easing EasingAt(int index) { return static_cast<Easing>(index); }

TEST(EasingTest, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
  for (int i = 0; i < kEasingCount; ++i) {
    const Easing easing = EasingAt(i);
    SCOPED_TRACE(EasingName(easing));
    EXPECT_EQ(Ease(easing, 0.0), 0.0);
    EXPECT_EQ(Ease(easing, 1.0), 1.0);
    EXPECT_EQ(Ease(easing, -0.5), 0.0);
    EXPECT_EQ(Ease(easing, 7.0), 1.0);
    EXPECT_EQ(Ease(easing, std::numeric_limits<double>::quiet_NaN()), 0.0);
    // Close to the ends the curves are close to the end values too (no jump at the pins;
    // Circ is steepest there, a square root, hence the tiny step).
    EXPECT_NEAR(Ease(easing, 1e-9), 0.0, 1e-3);
    EXPECT_NEAR(Ease(easing, 1.0 - 1e-9), 1.0, 1e-3);
  }
}

struct Point {
  Easing easing;
  double t;
  double expected;
};

TEST(EasingTest, KnownValuesInside) {
  const Point points[] = {
      {Easing::Linear, 0.25, 0.25},
      {Easing::InQuad, 0.5, 0.25},
      {Easing::OutQuad, 0.5, 0.75},
      {Easing::InOutQuad, 0.25, 0.125},
      {Easing::InOutQuad, 0.75, 0.875},
      {Easing::InCubic, 0.5, 0.125},
      {Easing::OutCubic, 0.5, 0.875},
      {Easing::InOutCubic, 0.25, 0.0625},
      {Easing::InQuart, 0.5, 0.0625},
      {Easing::OutQuart, 0.5, 0.9375},
      {Easing::InOutQuart, 0.75, 0.96875},
      {Easing::InQuint, 0.5, 0.03125},
      {Easing::OutQuint, 0.5, 0.96875},
      {Easing::InSine, 0.5, 1.0 - std::sqrt(0.5)},
      {Easing::OutSine, 0.5, std::sqrt(0.5)},
      {Easing::InOutSine, 0.25, (1.0 - std::sqrt(0.5)) / 2.0},
      {Easing::InExpo, 0.5, 0.03125},
      {Easing::OutExpo, 0.5, 0.96875},
      {Easing::InOutExpo, 0.25, 0.015625},
      {Easing::InCirc, 0.5, 1.0 - std::sqrt(0.75)},
      {Easing::OutCirc, 0.5, std::sqrt(0.75)},
      {Easing::InBack, 0.5, -0.0876975},     // dips below 0 first
      {Easing::OutBack, 0.5, 1.0876975},     // overshoots 1
      {Easing::InElastic, 0.5, -0.015625},
      {Easing::OutElastic, 0.5, 1.015625},
      {Easing::OutBounce, 0.5, 0.765625},
      {Easing::OutBounce, 1.0 / 2.75, 1.0},  // the first hop touches the ground
      {Easing::InBounce, 0.5, 0.234375},
  };
  for (const Point& p : points)
    EXPECT_NEAR(Ease(p.easing, p.t), p.expected, 1e-6) << EasingName(p.easing) << " at " << p.t;
  // Every InOut curve passes the middle at one half.
  for (int i = 0; i < kEasingCount; ++i) {
    if (EasingName(EasingAt(i)).starts_with("InOut")) {
      EXPECT_NEAR(Ease(EasingAt(i), 0.5), 0.5, 1e-9) << EasingName(EasingAt(i));
    }
  }
}

TEST(EasingTest, InIsOutPlayedBackwardsAndInOutIsSymmetric) {
  const Easing families[][3] = {
      {Easing::InQuad, Easing::OutQuad, Easing::InOutQuad},
      {Easing::InCubic, Easing::OutCubic, Easing::InOutCubic},
      {Easing::InQuart, Easing::OutQuart, Easing::InOutQuart},
      {Easing::InQuint, Easing::OutQuint, Easing::InOutQuint},
      {Easing::InSine, Easing::OutSine, Easing::InOutSine},
      {Easing::InExpo, Easing::OutExpo, Easing::InOutExpo},
      {Easing::InCirc, Easing::OutCirc, Easing::InOutCirc},
      {Easing::InBack, Easing::OutBack, Easing::InOutBack},
      {Easing::InElastic, Easing::OutElastic, Easing::InOutElastic},
      {Easing::InBounce, Easing::OutBounce, Easing::InOutBounce},
  };
  for (const auto& family : families) {
    SCOPED_TRACE(EasingName(family[0]));
    for (int step = 1; step < 20; ++step) {
      const double t = step / 20.0;  // an exact grid: the middle is exactly one half
      EXPECT_NEAR(Ease(family[0], t), 1.0 - Ease(family[1], 1.0 - t), 1e-9) << t;
      EXPECT_NEAR(Ease(family[2], t), 1.0 - Ease(family[2], 1.0 - t), 1e-9) << t;
      // The first half of InOut is In squeezed into half the time and half the height (Back
      // and Elastic retune their overshoot for the squeeze, so they are left out).
      const bool retuned = family[0] == Easing::InBack || family[0] == Easing::InElastic;
      if (t < 0.5 && !retuned) {
        EXPECT_NEAR(Ease(family[2], t), Ease(family[0], 2.0 * t) / 2.0, 1e-9) << t;
      }
    }
  }
}

TEST(EasingTest, NamesRoundTripAndUnknownNamesAreRefused) {
  for (int i = 0; i < kEasingCount; ++i) {
    const auto parsed = ParseEasing(EasingName(EasingAt(i)));
    ASSERT_TRUE(parsed.has_value()) << i;
    EXPECT_EQ(*parsed, EasingAt(i));
  }
  EXPECT_EQ(ParseEasing("OutQuart"), Easing::OutQuart);
  EXPECT_FALSE(ParseEasing("outquart").has_value());
  EXPECT_FALSE(ParseEasing("").has_value());
  EXPECT_EQ(EasingName(static_cast<Easing>(999)), "Linear");
}

}  // namespace
}  // namespace engine
