// register_clock_components.cpp - the clock room: offline earnings (the clock itself is a
// service of the world, not a component).
#include "game/features/clock/register_clock_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/clock/offline_reward_handler.h"

namespace game {

void RegisterClockComponents(engine::ComponentRegistry& registry) {
  registry.Register<OfflineRewardHandler>("OfflineRewardHandler");
}

}  // namespace game
