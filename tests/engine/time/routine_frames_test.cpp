// Routine frames come from a recycling pool: a routine started over and over (a bubble every
// few seconds) reaches the heap only the first time.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/frame_pool.h"
#include "engine/object/world.h"
#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

class Host : public Component {};

Routine Blink(int* blinks) {
  ++*blinks;
  co_await Seconds(0.25);
  ++*blinks;
  co_await NextFrame();
}

// Awaits an inner routine, so two frames of different sizes live at once.
Routine Outer(int* blinks) {
  co_await Blink(blinks);
  co_await Seconds(0.1);
}

TEST(RoutineFrames, RestartedRoutinesAllocateOnlyTheirFirstTime) {
  World world;
  Host* host = world.CreateObject("host")->AddComponent<Host>();
  int blinks = 0;
  const auto round = [&] {
    host->StartRoutine(Outer(&blinks));
    host->StartRoutine(Blink(&blinks));
    for (int i = 0; i < 10; ++i) world.Step(0.1);
  };
  round();  // the first frames and the scheduler's slots are made here
  ASSERT_EQ(world.GetScheduler().RoutineCount(), 0u);
  const long long before = support::AllocationCount();
  for (int i = 0; i < 50; ++i) round();
  EXPECT_EQ(support::AllocationCount() - before, 0);
  EXPECT_EQ(blinks, 51 * 4);  // every round ran to its end
}

TEST(RoutineFrames, AFreedBlockGoesBackToItsOwnSizeClassOnly) {
  struct Case {
    std::size_t first, second;  // a block of `first` bytes is freed, then `second` is asked for
    bool pooled;                // the freed block is kept
    bool reused;                // and the second request gets it
  };
  const Case cases[] = {
      {1, 64, true, true},     // one granule
      {65, 128, true, true},   // the second class
      {200, 250, true, true},  // any size of the class
      {64, 65, true, false},   // the next class is another list
      {FramePool::kLargestPooled, FramePool::kLargestPooled, true, true},
      {FramePool::kLargestPooled + 1, FramePool::kLargestPooled + 1, false, false},  // the heap's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    void* block = FramePool::Allocate(c.first);
    const std::size_t before = FramePool::FreeBlocks();
    FramePool::Release(block, c.first);
    EXPECT_EQ(FramePool::FreeBlocks() - before, c.pooled ? 1u : 0u);
    if (!c.pooled) continue;  // the heap may hand the address out again: nothing to compare
    void* again = FramePool::Allocate(c.second);
    EXPECT_EQ(again == block, c.reused);
    FramePool::Release(again, c.second);
    if (!c.reused) FramePool::Release(FramePool::Allocate(c.first), c.first);
  }
}

TEST(RoutineFrames, ABurstKeepsNoMoreThanItsShareOfFreeBlocks) {
  const std::size_t size = 3 * FramePool::kGranule;
  std::vector<void*> burst;
  for (std::size_t i = 0; i < FramePool::kKeptPerClass + 40; ++i) burst.push_back(FramePool::Allocate(size));
  const std::size_t before = FramePool::FreeBlocks();
  for (void* block : burst) FramePool::Release(block, size);
  EXPECT_LE(FramePool::FreeBlocks() - before, FramePool::kKeptPerClass);
  EXPECT_GT(FramePool::FreeBlocks(), before);
}

}  // namespace
}  // namespace engine
