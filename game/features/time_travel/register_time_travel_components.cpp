// register_time_travel_components.cpp - the time travel room.
#include "game/features/time_travel/register_time_travel_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/time_travel/time_travel_controller.h"

namespace game {

// Registers the room's controller under the name scene files use, so the string must stay even if
// the class is renamed.
void RegisterTimeTravelComponents(engine::ComponentRegistry& registry) { registry.Register<TimeTravelController>("TimeTravelController"); }

}  // namespace game
