// register_hud_components.h - the scene-file names of the HUD's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterHudComponents(engine::ComponentRegistry& registry);

}  // namespace game
