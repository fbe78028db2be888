// register_world_components.h - the scene-file names of the world room's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterWorldComponents(engine::ComponentRegistry& registry);

}  // namespace game
