// scene_info.h - the authored description of one location (one island scene).
//
// The wallet keeps its per-location amounts in the order of its authored list of these, and
// names saved keys after `sceneBuildIndex`; the locations panel reads the rest.
#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Fields;
}

namespace game {

struct SceneInfo {
  // The location's number; also the index of its scene in the build's scene list, and the
  // number in its saved keys' location suffix.
  int32_t sceneBuildIndex = 0;
  std::string sceneName;     // used to load the scene by name
  std::string sceneVersion;  // version text of the scene; shown, never used by game logic
  int32_t ticketsCost = 10;  // tickets the player must hold for the location to open
  float neededProgress = 0.6f;  // overall game progress (0..1) needed to open it
  bool isAvailable = true;      // false: a location that cannot be opened yet
  std::string neededAge = "HistoricalPeriod.StoneAge";  // localization key of the age to finish first
};

// Reads one authored location record; fields are named as the members above, and absent
// ones keep the defaults.
SceneInfo LoadSceneInfo(engine::Fields& fields);

}  // namespace game
