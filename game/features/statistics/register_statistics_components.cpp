// register_statistics_components.cpp - the lifetime figures and their window.
#include "game/features/statistics/register_statistics_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/statistics/statistics_controller.h"

namespace game {

void RegisterStatisticsComponents(engine::ComponentRegistry& registry) {
  registry.Register<StatisticsController>("StatisticsController");
}

}  // namespace game
