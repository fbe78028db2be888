// register_random_rewards_components.cpp - coin bubbles and the surprise box.
#include "game/features/random_rewards/register_random_rewards_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/random_rewards/random_reward_controller.h"
#include "game/features/random_rewards/random_reward_ui_handler.h"

namespace game {

// Ties the two component classes to the names that scene files use for them, so changing either
// string breaks the scenes that hold the old one.
void RegisterRandomRewardsComponents(engine::ComponentRegistry& registry) {
  registry.Register<RandomRewardController>("RandomRewardController");
  registry.Register<RandomRewardUIHandler>("RandomRewardUIHandler");
}

}  // namespace game
