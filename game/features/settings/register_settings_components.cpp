// register_settings_components.cpp - the settings room: the settings manager and its window.
#include "game/features/settings/register_settings_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/settings/settings_manager.h"

namespace game {

void RegisterSettingsComponents(engine::ComponentRegistry& registry) {
  registry.Register<SettingsManager>("SettingsManager");
}

}  // namespace game
