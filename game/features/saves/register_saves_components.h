// register_saves_components.h - the saves room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterSavesComponents(engine::ComponentRegistry& registry);

}  // namespace game
