// register_ui_components.h - the scene-file names of the HUD's, the panels' and the small widgets' components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterGameUiComponents(engine::ComponentRegistry& registry);

}  // namespace game
