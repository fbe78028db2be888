// properties_keys.cpp - the per-location key suffix rules.
#include "game/core/properties_keys.h"

#include <fmt/format.h>

namespace game {

std::string LocationSuffix(int sceneNumber) { return sceneNumber == 1 ? std::string() : fmt::format("{}", sceneNumber); }

std::string LocationKey(std::string_view baseKey, int sceneNumber) {
  return sceneNumber == 1 ? std::string(baseKey) : fmt::format("{}{}", baseKey, sceneNumber);
}

std::string NumberedKey(std::string_view baseKey, int sceneNumber) { return fmt::format("{}{}", baseKey, sceneNumber); }

}  // namespace game
