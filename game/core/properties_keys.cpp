// properties_keys.cpp - the per-location key suffix rules.
#include "game/core/properties_keys.h"

#include <fmt/format.h>

namespace game {

// Builds saved-key names from a base key and a scene number; LocationKeyText must give the same
// text as LocationKey, which it falls back on for long keys.
std::string LocationSuffix(int sceneNumber) { return sceneNumber == 1 ? std::string() : fmt::format("{}", sceneNumber); }

std::string LocationKey(std::string_view baseKey, int sceneNumber) {
  return sceneNumber == 1 ? std::string(baseKey) : fmt::format("{}{}", baseKey, sceneNumber);
}

LocationKeyText::LocationKeyText(std::string_view baseKey, int sceneNumber) {
  const auto written = sceneNumber == 1 ? fmt::format_to_n(short_, sizeof(short_), "{}", baseKey)
                                        : fmt::format_to_n(short_, sizeof(short_), "{}{}", baseKey, sceneNumber);
  // format_to_n reports the length the whole key needs, even when it wrote less, so a larger size
  // means short_ holds a cut key. Exactly 96 characters still fit, as no terminator is stored.
  if (written.size <= sizeof(short_)) {
    length_ = written.size;
    return;
  }
  long_ = LocationKey(baseKey, sceneNumber);
}

std::string NumberedKey(std::string_view baseKey, int sceneNumber) { return fmt::format("{}{}", baseKey, sceneNumber); }

}  // namespace game
