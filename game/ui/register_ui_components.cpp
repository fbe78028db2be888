// register_ui_components.cpp - the HUD's, the panels' and the widgets' components, under the
// names scene files give them. Each room registers its own from its own file.
#include "game/ui/register_ui_components.h"

#include "engine/scene/component_registry.h"
#include "game/ui/hud/register_hud_components.h"
#include "game/ui/panels/register_panel_components.h"
#include "game/ui/widgets/register_widget_components.h"

namespace game {

void RegisterGameUiComponents(engine::ComponentRegistry& registry) {
  RegisterPanelComponents(registry);
  RegisterWidgetComponents(registry);
  RegisterHudComponents(registry);
}

}  // namespace game
