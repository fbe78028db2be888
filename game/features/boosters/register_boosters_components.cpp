// register_boosters_components.cpp - the boosters room.
#include "game/features/boosters/register_boosters_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/boosters/game_boost_handler.h"

namespace game {

// Ties the booster handler's class to the text name scene files use, so changing that string
// orphans scenes already saved with it.
void RegisterBoostersComponents(engine::ComponentRegistry& registry) { registry.Register<GameBoostHandler>("GameBoostHandler"); }

}  // namespace game
