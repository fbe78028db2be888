// register_hud_components.cpp - the HUD's components under the names scene files give them.
#include "game/ui/hud/register_hud_components.h"

#include "engine/scene/component_registry.h"
#include "game/ui/hud/game_ui.h"

namespace game {

void RegisterHudComponents(engine::ComponentRegistry& registry) { registry.Register<GameUI>("GameUI"); }

}  // namespace game
