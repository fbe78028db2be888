// register_shop_components.cpp - the shop room: the shop with its reward panel.
#include "game/features/shop/register_shop_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/shop/shop_controller.h"

namespace game {

void RegisterShopComponents(engine::ComponentRegistry& registry) {
  registry.Register<ShopController>("ShopController");
}

}  // namespace game
