// register_people_components.cpp - the people room's component names.
#include "game/world/people/register_people_components.h"

#include "engine/scene/component_registry.h"
#include "game/world/people/bot_area.h"
#include "game/world/people/interactive_zone.h"
#include "game/world/people/people_ai.h"
#include "game/world/people/person_animator.h"
#include "game/world/people/simple_ai.h"
#include "game/world/people/way_point_handler.h"

namespace game {

// Ties the name strings a scene file uses to the six component classes that drive people, their
// places and their motion. RegisterWorldComponents calls it with the same registry, and a string
// changed here no longer matches scenes written with the old one.
void RegisterPeopleComponents(engine::ComponentRegistry& registry) {
  registry.Register<PeopleAI>("PeopleAI");
  registry.Register<PersonAnimator>("PersonAnimator");
  registry.Register<SimpleAI>("SimpleAI");
  registry.Register<BotArea>("BotArea");
  registry.Register<InteractiveZone>("InteractiveZone");
  registry.Register<WayPointHandler>("WayPointHandler");
}

}  // namespace game
