// habit_travel.h - the bot travels on as soon as a later location opens: every minute it
// opens the locations window ("LocationsButton"), and on the next look presses the travel
// button "LocationItem<i>/stateButtons/1" of the latest later location that shows one
// (open: its tickets held and the progress reached, or entered before). With none open it
// closes the window again, and keeps at it until the window is gone: a window left open
// would cover the island and every other habit. The controller counts each travel ("travels"); the habit counts
// the presses that started one ("botTravels").
//
// It never travels back: a keen player goes on to the newer age and stays there.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeTravelHabit();

}  // namespace sim
