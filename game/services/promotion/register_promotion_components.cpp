// register_promotion_components.cpp - the promotion window.
#include "game/services/promotion/register_promotion_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/promotion/veltrano_more.h"

namespace game {

// Ties the scene name "VeltranoMore" to its class; scene data using that name depends on the exact
// spelling.
void RegisterPromotionComponents(engine::ComponentRegistry& registry) {
  registry.Register<VeltranoMore>("VeltranoMore");
}

}  // namespace game
