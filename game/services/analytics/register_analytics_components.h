// register_analytics_components.h - the analytics room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterAnalyticsComponents(engine::ComponentRegistry& registry);

}  // namespace game
