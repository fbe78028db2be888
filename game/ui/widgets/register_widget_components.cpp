// register_widget_components.cpp - the widget room's component types.
#include "game/ui/widgets/register_widget_components.h"

#include "engine/scene/component_registry.h"

namespace game {

void RegisterWidgetComponents(engine::ComponentRegistry& registry) { (void)registry; }

}  // namespace game
