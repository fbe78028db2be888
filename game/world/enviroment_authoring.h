// enviroment_authoring.h - the authoring run of the environment spawners of one scene file:
// `island-sim --spawn content/scenes/location1.json`.
//
//   std::string report;
//   if (!game::SpawnEnvironment(sceneFile, contentDir, report)) ...   // reasons are logged
//
// The scene file's spawner objects (a component "EnviromentSpawner") and its colliders are
// built in a world of their own, active whatever the file says (the island's authoring ground
// stays inactive in play, so the running game never ray-casts against it). Every spawner is
// rebuilt (EnviromentSpawner::MassInstantiateNew) and its copies replace the spawner object's
// children in the file: template, position, rotation, scale and whether shown, plus the
// spawner's bitmask. Everything else in the file is written back as it was read. `report`
// gets one line per spawner (its name, copies placed and shown).
#pragma once

#include <filesystem>
#include <string>

namespace game {

bool SpawnEnvironment(const std::filesystem::path& sceneFile, const std::filesystem::path& contentDir,
                      std::string& report);

}  // namespace game
