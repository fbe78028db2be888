// habit_offline.h - the bot takes its offline earnings: with the video when one can be
// watched, else the plain collect.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeOfflineHabit();

}  // namespace sim
