// Stepping tweens that already exist allocates nothing: not while they play, loop or wait
// out a delay, and not on the frame they end and hand their slots back.
//
// This program's global operator new counts the allocations made while a counting window is
// open. (It forwards to malloc, which the sanitizer build still watches.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/object/world.h"
#include "engine/tween/tween_manager.h"

// The replacements pair malloc with free on purpose; g++ cannot see that both halves are ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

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

  allocations = 0;
  counting = true;
  for (int frame = 0; frame < 120; ++frame) world.Step(1.0 / 60.0);
  counting = false;

  EXPECT_EQ(allocations, 0);
  EXPECT_GT(completes, 0);                     // tweens did end inside the window...
  EXPECT_LT(tweens.ActiveCount(), 120u);       // ...and gave their slots back
  EXPECT_GT(tweens.ActiveCount(), 0u);         // while the endless ones played on
}

}  // namespace
}  // namespace engine
