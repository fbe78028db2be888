// register_widget_components.h - the scene-file names of the small interface widgets.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterWidgetComponents(engine::ComponentRegistry& registry);

}  // namespace game
