// habit_treasure.h - the bot taps coin bubbles, opens the surprise box, the chests and the
// boat, and upgrades a treasure when the HUD's treasure button shows its dot.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeTreasureHabit();

}  // namespace sim
