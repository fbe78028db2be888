// register_panel_components.cpp - the panel room's component types.
#include "game/ui/panels/register_panel_components.h"

#include "engine/scene/component_registry.h"
#include "game/ui/panels/card_content.h"
#include "game/ui/panels/card_texts.h"
#include "game/ui/panels/image_fader.h"
#include "game/ui/panels/image_ui_animation.h"
#include "game/ui/panels/panel_button.h"
#include "game/ui/panels/popup_text.h"
#include "game/ui/panels/popup_text_handler.h"
#include "game/ui/panels/second_popup_text.h"
#include "game/ui/panels/timer_ui.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "game/ui/panels/ui_popup_handler.h"

namespace game {

// Maps the type names used in scene files to the component classes of the panel stack and its
// popups. Each string equals its class name but is written out separately, so renaming a class
// leaves the scene files valid, while changing a string breaks those that use it. The header
// repeats the names and has to be kept in step.
void RegisterPanelComponents(engine::ComponentRegistry& registry) {
  registry.Register<UIPanelsController>("UIPanelsController");
  registry.Register<PanelButton>("PanelButton");
  registry.Register<CardContent>("CardContent");
  registry.Register<CardTexts>("CardTexts");
  registry.Register<SecondPopupText>("SecondPopupText");
  registry.Register<UIPopupHandler>("UIPopupHandler");
  registry.Register<TimerUI>("TimerUI");
  registry.Register<ImageUIAnimation>("ImageUIAnimation");
  registry.Register<ImageFader>("ImageFader");
  registry.Register<PopupText>("PopupText");
  registry.Register<PopupTextHandler>("PopupTextHandler");
}

}  // namespace game
