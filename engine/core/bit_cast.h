// bit_cast.h - std::bit_cast where the standard library lacks it (the web toolchain's libc++).
//
//   const uint32_t bits = engine::BitCast<uint32_t>(1.0f);
//
// Both compilers we build with have the builtin the library's own bit_cast is made of.
#pragma once

#include <type_traits>

namespace engine {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}

}  // namespace engine
