// register_panel_components.cpp - the panel room's component types.
#include "game/ui/panels/register_panel_components.h"

#include "engine/scene/component_registry.h"
#include "game/ui/panels/panel_button.h"
#include "game/ui/panels/second_popup_text.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

void RegisterPanelComponents(engine::ComponentRegistry& registry) {
  registry.Register<UIPanelsController>("UIPanelsController");
  registry.Register<PanelButton>("PanelButton");
  registry.Register<SecondPopupText>("SecondPopupText");
}

}  // namespace game
