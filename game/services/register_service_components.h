// register_service_components.h - the scene-file names of the outside services' components (localization, ...).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterServiceComponents(engine::ComponentRegistry& registry);

}  // namespace game
