// register_statistics_components.h - the statistics room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterStatisticsComponents(engine::ComponentRegistry& registry);

}  // namespace game
