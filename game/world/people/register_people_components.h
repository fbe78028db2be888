// register_people_components.h - the scene-file names of the island's people:
//   RegisterPeopleComponents(registry);   // "PeopleAI", "SimpleAI", "PersonAnimator", "BotArea",
//                                         // "InteractiveZone", "WayPointHandler"
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterPeopleComponents(engine::ComponentRegistry& registry);

}  // namespace game
