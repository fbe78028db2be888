// register_panel_components.h - the scene-file names of the panel stack and its popups' parts.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// "UIPanelsController", "PanelButton", "CardContent", "CardTexts",
// "SecondPopupText", "UIPopupHandler",
// "TimerUI", "ImageUIAnimation", "ImageFader", "PopupText", "PopupTextHandler".
void RegisterPanelComponents(engine::ComponentRegistry& registry);

}  // namespace game
