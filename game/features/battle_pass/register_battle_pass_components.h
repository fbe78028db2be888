// register_battle_pass_components.h - the battle pass room's scene-file names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterBattlePassComponents(engine::ComponentRegistry& registry);

}  // namespace game
