// register_shop_components.h - the scene-file names of the shop room.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterShopComponents(engine::ComponentRegistry& registry);

}  // namespace game
