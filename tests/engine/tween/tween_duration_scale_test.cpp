// Reduced motion: tweens made after the duration scale changed play that share of their
// length; tweens already running keep theirs; nonsense scales count as 1.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

TEST(TweenDurationScale, NewTweensPlayTheScaledLengthRunningOnesKeepTheirs) {
  World world;
  TweenManager& tweens = TweenManager::Of(world);
  float before = 0.0f, after = 0.0f;
  tweens.Float(nullptr, 0.0f, 1.0f, 1.0f, [&](float v) { before = v; });
  tweens.SetDurationScale(0.5f);
  tweens.Float(nullptr, 0.0f, 1.0f, 1.0f, [&](float v) { after = v; });
  for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);  // half a second
  EXPECT_FLOAT_EQ(after, 1.0f) << "half the length: done";
  EXPECT_LT(before, 1.0f) << "started before the change: still running";
  for (int i = 0; i < 31; ++i) world.Step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(before, 1.0f);
}

TEST(TweenDurationScale, NonsenseScalesCountAsOne) {
  World world;
  TweenManager& tweens = TweenManager::Of(world);
  for (const float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
    tweens.SetDurationScale(0.5f);
    tweens.SetDurationScale(scale);
    EXPECT_EQ(tweens.DurationScale(), 1.0f) << scale;
  }
}

}  // namespace
}  // namespace engine
