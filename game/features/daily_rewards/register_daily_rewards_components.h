// register_daily_rewards_components.h - the scene-file names of the daily-rewards room.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterDailyRewardsComponents(engine::ComponentRegistry& registry);

}  // namespace game
