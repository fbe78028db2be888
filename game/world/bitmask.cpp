// bitmask.cpp - the spawner's digit record.
#include "game/world/bitmask.h"

#include "engine/log/log.h"

namespace game {

Bitmask::Bitmask(int32_t length) {
  // Widening to size_t before adding 1 keeps the largest int32_t from overflowing.
  if (length >= 0) bitmask.assign(static_cast<size_t>(length) + 1, '0');
}

bool Bitmask::InRange(int32_t i) const {
  if (i >= 0 && i < Length()) return true;
  engine::Log::Error("Bitmask size is smaller than requested index " + std::to_string(i));
  return false;
}

int32_t Bitmask::Get(int32_t i) const {
  // Tests the range itself instead of calling InRange, so reads past the end log nothing.
  if (i < 0 || i >= Length()) return 0;
  const char c = bitmask[static_cast<size_t>(i)];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// True as soon as one digit is non-zero, not when all are; empty text gives false.
bool Bitmask::EvaluateAll() const {
  for (int32_t i = 0; i < Length(); ++i)
    if (Get(i) != 0) return true;
  return false;
}

bool Bitmask::Insert(int32_t i, int32_t a) {
  if (!InRange(i)) return false;
  bitmask.insert(static_cast<size_t>(i), std::to_string(a));
  return true;
}

bool Bitmask::Replace(int32_t i, int32_t a) {
  if (!InRange(i)) return false;
  // Keep a within 0..9: 12 at index 1 of "0000" gives "01200", which moves every later point one
  // index up.
  bitmask.replace(static_cast<size_t>(i), 1, std::to_string(a));
  return true;
}

bool Bitmask::Remove(int32_t i) {
  if (!InRange(i)) return false;
  bitmask.erase(static_cast<size_t>(i), 1);
  return true;
}

}  // namespace game
