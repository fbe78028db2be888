// register_treasure_components.cpp - the chests, the boat and their screen buttons.
#include "game/features/treasure/register_treasure_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/treasure/treasure_controller.h"
#include "game/features/treasure/treasure_ui_handler.h"

namespace game {

// Registers the feature's three component types under their scene-file names. Each string equals
// its class name today, but scenes depend on the string, so renaming a class must leave it alone.
void RegisterTreasureComponents(engine::ComponentRegistry& registry) {
  registry.Register<SpecialRewardController>("SpecialRewardController");
  registry.Register<SpecialRewardUIHandler>("SpecialRewardUIHandler");
  registry.Register<SpecialRewardHandler>("SpecialRewardHandler");
}

}  // namespace game
