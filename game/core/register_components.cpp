// register_components.cpp - the scene-file names of the game's components.
#include "game/core/register_components.h"

#include "engine/scene/component_registry.h"
#include "game/core/auntification_controller.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_part_handler.h"
#include "game/core/player_data.h"
#include "game/core/fast_upgrade_item.h"
#include "game/core/upgrade_big_item_handler.h"
#include "game/core/upgrade_item_handler.h"

namespace game {

// Ties the core's component types to the names that scene and template files use for them, in one
// pass over the caller's registry. The names are separate string literals, so renaming a C++ class
// leaves them as they are, while changing a literal means changing the files that use it.
void RegisterGameComponents(engine::ComponentRegistry& registry) {
  // ---- start-up and wallet ----
  registry.Register<PlayerData>("PlayerData");
  registry.Register<AuntificationController>("AuntificationController");
  // ---- the island economy ----
  registry.Register<GameController>("GameController");
  registry.Register<LevelPartHandler>("LevelPartHandler");
  registry.Register<GroupController>("GroupController");
  registry.Register<GroupHandler>("GroupHandler");
  // ---- upgrade rows and the fast-upgrade button ----
  registry.Register<UpgradeItemHandler>("UpgradeItemHandler");
  // Has a name of its own, so a file must name this type to get it rather than UpgradeItemHandler.
  registry.Register<UpgradeBigItemHandler>("UpgradeBigItemHandler");
  registry.Register<FastUpgradeItem>("FastUpgradeItem");
}

}  // namespace game
