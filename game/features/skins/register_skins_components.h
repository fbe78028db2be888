// register_skins_components.h - the skins room's scene-file names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterSkinsComponents(engine::ComponentRegistry& registry);

}  // namespace game
