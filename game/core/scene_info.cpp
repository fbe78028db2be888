// scene_info.cpp - reading an authored location record.
#include "game/core/scene_info.h"

#include "engine/scene/fields.h"

namespace game {

// Fills a SceneInfo from one authored record, field by field, and returns it by value.
SceneInfo LoadSceneInfo(engine::Fields& fields) {
  // Supplies the fallbacks, so the default values are written only in the struct: a record without
  // ticketsCost gets 10.
  const SceneInfo defaults;
  SceneInfo info;
  info.sceneBuildIndex = fields.Int("sceneBuildIndex", defaults.sceneBuildIndex);
  info.sceneName = fields.String("sceneName", defaults.sceneName);
  info.sceneVersion = fields.String("sceneVersion", defaults.sceneVersion);
  info.ticketsCost = fields.Int("ticketsCost", defaults.ticketsCost);
  info.neededProgress = fields.Float("neededProgress", defaults.neededProgress);
  info.isAvailable = fields.Bool("isAvailable", defaults.isAvailable);
  info.neededAge = fields.String("neededAge", defaults.neededAge);
  return info;
}

}  // namespace game
