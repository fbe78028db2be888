// register_promotion_components.h - the cross-promotion room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterPromotionComponents(engine::ComponentRegistry& registry);

}  // namespace game
