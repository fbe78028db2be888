// register_boosters_components.h - the scene-file names of the boosters room's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterBoostersComponents(engine::ComponentRegistry& registry);

}  // namespace game
