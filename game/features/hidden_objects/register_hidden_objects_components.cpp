// register_hidden_objects_components.cpp - the season's gifts on the island.
#include "game/features/hidden_objects/register_hidden_objects_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/hidden_objects/hiden_object_clickable.h"
#include "game/features/hidden_objects/hiden_object_controller.h"

namespace game {

// Enters the component types of the season's gifts in the given registry, each under the string a
// scene file names it by, so changing a string breaks scenes that still carry it.
void RegisterHiddenObjectsComponents(engine::ComponentRegistry& registry) {
  registry.Register<HidenObjectController>("HidenObjectController");
  registry.Register<HidenObjectClickable>("HidenObjectClickable");
  registry.Register<HidenObjectSpawnPoint>("HidenObjectSpawnPoint");
}

}  // namespace game
