// register_analytics_components.cpp - the analytics room's component types, by their scene names.
#include "game/services/analytics/register_analytics_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/analytics/analytics_handler.h"

namespace game {

void RegisterAnalyticsComponents(engine::ComponentRegistry& registry) {
  registry.Register<AnalyticsHandler>("AnalyticsHandler");
}

}  // namespace game
