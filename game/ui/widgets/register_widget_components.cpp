// register_widget_components.cpp - the widget room's component types.
#include "game/ui/widgets/register_widget_components.h"

#include "engine/scene/component_registry.h"
#include "game/ui/widgets/anchor_position.h"
#include "game/ui/widgets/clickable_item_ui_handler.h"
#include "game/ui/widgets/dimonds_button_handler.h"
#include "game/ui/widgets/hits_trigger.h"
#include "game/ui/widgets/ui_particle_system.h"

namespace game {

// Ties each widget component type to the string the registry knows it by. The strings equal the
// class names, but they are separate: renaming a class leaves scene files working, while changing
// a string breaks the files that still use the old one.
void RegisterWidgetComponents(engine::ComponentRegistry& registry) {
  registry.Register<UIParticleSystem>("UIParticleSystem");
  registry.Register<ClickableItemUIHandler>("ClickableItemUIHandler");
  registry.Register<DimondsButtonHandler>("DimondsButtonHandler");
  registry.Register<HitsTrigger>("HitsTrigger");
  registry.Register<AnchorPositionController>("AnchorPositionController");
  registry.Register<AnchorPositionPoint>("AnchorPositionPoint");
}

}  // namespace game
