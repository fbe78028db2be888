// habit_tutorial.h - the bot follows the tutorial's hand: while the guide shows
// ("TutorialOverlay/Guide" with its "Hand"), it finds the control under the lit hole
// ("Guide/HoleFrame"), wheels the upgrade list until that control is whole in view and
// presses it, and nothing else. Between its presses it leaves the rest of the screen alone
// (buying a row on another tab would undo the tab the hand just chose), for a while after
// each press that landed. A control it can't press yet (a row it can't afford) is left to
// the economy, which earns what it costs.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeTutorialHabit();

}  // namespace sim
