// register_daily_rewards_components.cpp - the daily-rewards room: the calendar and its rows.
#include "game/features/daily_rewards/register_daily_rewards_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/daily_rewards/daily_rewards_controller.h"
#include "game/features/daily_rewards/daily_rewards_item_handler.h"

namespace game {

void RegisterDailyRewardsComponents(engine::ComponentRegistry& registry) {
  registry.Register<DailyRewardsController>("DailyRewardsController");
  registry.Register<DailyRewardsItemHandler>("DailyRewardsItemHandler");
}

}  // namespace game
