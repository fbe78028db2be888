// register_creature_components.h - the scene-file names of the island's animals, fish,
// vehicles and movement bots ("AnimalAI", "Fish", "VehicleAI", "BotControl").
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterCreatureComponents(engine::ComponentRegistry& registry);

}  // namespace game
