// register_time_travel_components.h - the scene-file names of the time travel room's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterTimeTravelComponents(engine::ComponentRegistry& registry);

}  // namespace game
