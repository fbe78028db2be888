// habit_tasks.h - the bot's way with the tasks window, its reward popups and the challenge.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeTasksHabit();

}  // namespace sim
