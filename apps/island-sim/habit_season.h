// habit_season.h - the bot collects the gifts it sees on the island and claims the battle
// pass's rewards when the HUD's pass button shows its dot.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeSeasonHabit();

}  // namespace sim
