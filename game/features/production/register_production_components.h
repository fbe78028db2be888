// register_production_components.h - the production room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterProductionComponents(engine::ComponentRegistry& registry);

}  // namespace game
