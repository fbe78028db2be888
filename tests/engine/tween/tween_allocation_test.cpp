// Stepping tweens that already exist allocates nothing: not while they play, loop or wait
// out a delay, and not on the frame they end and hand their slots back.
//
// This program's global operator new counts allocations (tests/support/allocation_counter.h).

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/world.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/allocation_counter.h"


namespace engine {
namespace {

TEST(TweenAllocationTest, SteppingExistingTweensAllocatesNothing) {
  World world;
  TweenManager& tweens = TweenManager::Of(world);
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 20; ++i) objects.push_back(world.CreateObject("o"));
  std::vector<float> floats(20, 0.0f);
  std::vector<glm::vec4> colours(20, glm::vec4(0.0f));
  int completes = 0;

  for (int i = 0; i < 20; ++i) {
    SceneObject* o = objects[static_cast<size_t>(i)];
    const float duration = 0.05f * static_cast<float>(i + 1);  // some end inside the window
    tweens.Move(o, {1, 2, 3}, duration).SetLoops(i % 3 == 0 ? -1 : 1, LoopType::Yoyo);
    tweens.Rotate(o, glm::vec3(0, 90, 0), duration).SetEase(Easing::OutElastic);
    tweens.Scale(o, 2.0f, duration).SetDelay(0.1f).OnComplete([&completes] { ++completes; });
    tweens.PunchScale(o, glm::vec3(0.2f), duration);
    float* f = &floats[static_cast<size_t>(i)];
    tweens.FadeTo(f, [f] { return *f; }, [f](float v) { *f = v; }, 1.0f, duration).SetRealTime();
    glm::vec4* c = &colours[static_cast<size_t>(i)];
    tweens.Color(c, glm::vec4(0), glm::vec4(1), duration, [c](const glm::vec4& v) { *c = v; })
        .SetLoops(3, LoopType::Restart);
  }
  world.Step(0.0);  // every tween reads its start value once

  const long long before = support::AllocationCount();
  for (int frame = 0; frame < 120; ++frame) world.Step(1.0 / 60.0);

  EXPECT_EQ(support::AllocationCount() - before, 0);
  EXPECT_GT(completes, 0);                     // tweens did end inside the window...
  EXPECT_LT(tweens.ActiveCount(), 120u);       // ...and gave their slots back
  EXPECT_GT(tweens.ActiveCount(), 0u);         // while the endless ones played on
}

}  // namespace
}  // namespace engine
