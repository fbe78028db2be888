#include "engine/core/frame_pool.h"

#include <array>
#include <new>

namespace engine {
namespace {

constexpr std::size_t kClasses = FramePool::kLargestPooled / FramePool::kGranule;

// A free block holds the link to the next free block of its class.
struct FreeBlock {
  FreeBlock* next;
};

struct ClassList {
  FreeBlock* head = nullptr;
  std::size_t count = 0;
};

// Function-local so a routine started during static initialisation finds the lists built.
std::array<ClassList, kClasses>& Lists() {
  static std::array<ClassList, kClasses> lists;
  return lists;
}

// Class i holds blocks of (i + 1) * kGranule bytes; sizes beyond the largest are not pooled.
bool Pooled(std::size_t size) { return size > 0 && size <= FramePool::kLargestPooled; }
std::size_t ClassOf(std::size_t size) { return (size - 1) / FramePool::kGranule; }
std::size_t BlockSize(std::size_t index) { return (index + 1) * FramePool::kGranule; }

}  // namespace

void* FramePool::Allocate(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  const std::size_t index = ClassOf(size);
  ClassList& list = Lists()[index];
  if (FreeBlock* block = list.head) {
    list.head = block->next;
    --list.count;
    return block;
  }
  return ::operator new(BlockSize(index));
}

void FramePool::Release(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (!Pooled(size)) {
    ::operator delete(block);
    return;
  }
  ClassList& list = Lists()[ClassOf(size)];
  if (list.count >= kKeptPerClass) {
    ::operator delete(block);
    return;
  }
  FreeBlock* const free = ::new (block) FreeBlock{list.head};
  list.head = free;
  ++list.count;
}

std::size_t FramePool::FreeBlocks() {
  std::size_t total = 0;
  for (const ClassList& list : Lists()) total += list.count;
  return total;
}

}  // namespace engine
