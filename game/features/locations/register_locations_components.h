// register_locations_components.h - the scene-file names of the locations room's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterLocationsComponents(engine::ComponentRegistry& registry);

}  // namespace game
