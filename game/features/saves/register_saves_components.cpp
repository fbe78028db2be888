// register_saves_components.cpp - export, import and the rolling copies.
#include "game/features/saves/register_saves_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/saves/saves_controller.h"

namespace game {

void RegisterSavesComponents(engine::ComponentRegistry& registry) {
  registry.Register<SavesController>("SavesController");
}

}  // namespace game
