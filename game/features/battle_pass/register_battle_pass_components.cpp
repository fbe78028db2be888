// register_battle_pass_components.cpp - the battle pass and its reward cells.
#include "game/features/battle_pass/register_battle_pass_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/battle_pass/battle_pass_controller.h"
#include "game/features/battle_pass/battle_pass_item_ui.h"

namespace game {

void RegisterBattlePassComponents(engine::ComponentRegistry& registry) {
  registry.Register<BattlePassController>("BattlePassController");
  registry.Register<BattlePassItemUI>("BattlePassItemUI");
}

}  // namespace game
