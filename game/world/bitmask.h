// bitmask.h - the environment spawner's record of which points found ground: one decimal digit
// per point ("1": found ground), kept as text so it saves with the scene as it reads.
//
//   game::Bitmask mask(3);        // "0000": one more digit than asked for
//   mask.Replace(1, 1);           // "0100"
//   mask.Evaluate(1);             // true
//   mask.Remove(4);               // false, logged: past the end
//
// Insert, Replace and Remove refuse an index at or past the end: they log "Bitmask size is
// smaller than requested index " and the index, change nothing and return false. Get on such
// an index (or on a character that is not a digit) reads 0.
#pragma once

#include <cstdint>
#include <string>

namespace game {

class Bitmask {
 public:
  Bitmask() = default;
  // length + 1 zeros; a negative length gives the empty text.
  explicit Bitmask(int32_t length);
  explicit Bitmask(std::string bmask) : bitmask(std::move(bmask)) {}

  int32_t Length() const { return static_cast<int32_t>(bitmask.size()); }
  const std::string& StrGet() const { return bitmask; }
  int32_t Get(int32_t i) const;
  bool Evaluate(int32_t i) const { return Get(i) != 0; }
  bool EvaluateAll() const;

  bool Insert(int32_t i, int32_t a);
  bool Replace(int32_t i, int32_t a);
  bool Remove(int32_t i);

  std::string bitmask;

 private:
  bool InRange(int32_t i) const;
};

}  // namespace game
