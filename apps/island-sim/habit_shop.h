// habit_shop.h - the bot's way with the shop, its reward panel and the daily rewards.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeShopHabit();

}  // namespace sim
