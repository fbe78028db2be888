// frame_pool.h - recycled memory for coroutine frames.
//
// A routine's frame is allocated when the routine is called and freed when it ends. Routines
// that start again and again (a bubble every few seconds, a blink, a count-up) would reach the
// heap each time; with this pool only the first of each size does:
//
//   void* frame = engine::FramePool::Allocate(size);   // promise_type::operator new
//   engine::FramePool::Release(frame, size);            // promise_type::operator delete
//
// Blocks are grouped by size class (multiples of kGranule up to kLargestPooled); a freed block
// goes on its class's free list, and a later frame of that class takes it back. At most
// kKeptPerClass free blocks are kept per class, the rest go back to the heap, so a burst of
// routines does not hold its memory for good. Larger frames always use the heap.
// One thread only, like the scheduler that runs the routines.
#pragma once

#include <cstddef>

namespace engine {

class FramePool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kLargestPooled = 4096;
  static constexpr std::size_t kKeptPerClass = 256;

  // Never null: throws std::bad_alloc like operator new when the heap is exhausted.
  static void* Allocate(std::size_t size);
  // `size` must be the size given to Allocate (the sized operator delete passes it).
  static void Release(void* block, std::size_t size) noexcept;

  // Free blocks held for reuse, over every class (for tests).
  static std::size_t FreeBlocks();
};

}  // namespace engine
