// register_production_components.cpp - the production room: the bars and their controller.
#include "game/features/production/register_production_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/production/production_bars_controller.h"
#include "game/features/production/production_ui_handler.h"

namespace game {

void RegisterProductionComponents(engine::ComponentRegistry& registry) {
  registry.Register<ProductionBarsController>("ProductionBarsController");
  registry.Register<ProductionUIHandler>("ProductionUIHandler");
}

}  // namespace game
