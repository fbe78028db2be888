// register_random_rewards_components.h - the random rewards room's scene-file names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterRandomRewardsComponents(engine::ComponentRegistry& registry);

}  // namespace game
