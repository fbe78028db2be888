// register_creature_components.cpp - the scene-file names of the animals, fish, vehicles and
// movement bots (their movement areas, BotArea, are the people's).
#include "game/world/animals/register_creature_components.h"

#include "engine/scene/component_registry.h"
#include "game/world/animals/animal_ai.h"
#include "game/world/bots/bot_control.h"
#include "game/world/fish/fish.h"
#include "game/world/vehicles/vehicle_ai.h"

namespace game {

void RegisterCreatureComponents(engine::ComponentRegistry& registry) {
  registry.Register<AnimalAI>("AnimalAI");
  registry.Register<Fish>("Fish");
  registry.Register<VehicleAI>("VehicleAI");
  registry.Register<BotControl>("BotControl");
}

}  // namespace game
