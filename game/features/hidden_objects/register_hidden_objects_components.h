// register_hidden_objects_components.h - the hidden objects room's scene-file names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterHiddenObjectsComponents(engine::ComponentRegistry& registry);

}  // namespace game
