// register_widget_components.h - the scene-file names of the small interface widgets.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// "UIParticleSystem", "ClickableItemUIHandler", "DimondsButtonHandler", "HitsTrigger",
// "AnchorPositionController", "AnchorPositionPoint".
void RegisterWidgetComponents(engine::ComponentRegistry& registry);

}  // namespace game
