// habit_production.h - the bot collects the production bars and takes a level skip now and then.
//
// A few times a second it presses every shown take-reward button ("ProductionBar.../_takeRewardUI")
// of the bars over the island; about once every kSkipInterval it takes a level-skip offer on
// show ("ProductionBar.../_levelSkipUI"), which plays a house ad the bot watches through.
// Once a minute, with diamonds enough for the cheapest automatic collection, it opens the big
// rows (the last tab's second list, which the bot's row choice never shows) and presses the
// automatic-collection buttons the rows allow.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeProductionHabit();

}  // namespace sim
