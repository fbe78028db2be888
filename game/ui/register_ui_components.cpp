// register_ui_components.cpp - the HUD's, the panels' and the widgets' components, under the
// names scene files give them. None is in the game yet: a location runs without a HUD.
#include "game/ui/register_ui_components.h"

#include "engine/scene/component_registry.h"

namespace game {

void RegisterGameUiComponents(engine::ComponentRegistry& registry) { (void)registry; }

}  // namespace game
