// allocation_counter.h - counts this program's heap allocations, for tests and benchmarks
// that promise a steady frame allocates nothing.
//
//   const long long before = support::AllocationCount();
//   world.Step(dt);
//   EXPECT_EQ(support::AllocationCount() - before, 0);
//
// Include it in exactly one file of a test or benchmark program: it replaces the global
// operator new and delete (plain, array, sized and nothrow forms, all on malloc and free, so
// GL drivers that allocate with the nothrow form and free with the plain one stay matched).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// g++ pairs these replacements with the library operators and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace support {

inline std::atomic<long long> allocationCount{0};

inline long long AllocationCount() { return allocationCount.load(std::memory_order_relaxed); }

inline void* CountedAllocation(std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

}  // namespace support

void* operator new(std::size_t size) {
  if (void* p = support::CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = support::CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return support::CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return support::CountedAllocation(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
