// habit_spinner.h - the bot plays the wheel: when the HUD's wheel button shows its badge
// (a spin is there to take) it opens the wheel, presses "SpinButton" (a free spin goes
// first, else a video plays, which the bot watches to the end), waits for the wheel to stop,
// takes the reward with the reward window's button, and after that the wheel window closes
// by itself. With no spin to press (no video ready) it closes the window again.
//
// It looks at the badge a couple of minutes into a location and then every few minutes, so
// the wheel's spins go over the first half hour, never in a burst that keeps the bot from its
// island (a video spin covers the screen for some 25 s).
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeSpinnerHabit();

}  // namespace sim
