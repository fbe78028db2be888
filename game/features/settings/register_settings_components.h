// register_settings_components.h - the settings room's components.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterSettingsComponents(engine::ComponentRegistry& registry);

}  // namespace game
