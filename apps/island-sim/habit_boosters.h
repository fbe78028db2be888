// habit_boosters.h - the bot's way with the boosters, double money and time travel.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeBoostersHabit();

}  // namespace sim
