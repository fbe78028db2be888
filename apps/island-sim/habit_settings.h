// habit_settings.h - the bot looks at its settings now and then: it opens the gear under the
// day-and-night dial, switches vibration off and on again (one press a look, so the window
// shows each state), and closes the window. Nothing it leaves behind differs from before.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeSettingsHabit();

}  // namespace sim
