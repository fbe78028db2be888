// habit_review.h - the bot answers the review question with "later" (a headless run opens no
// store page) and joins the community for its diamonds, when their cards show.
#pragma once

#include <memory>

#include "apps/island-sim/bot_habit.h"

namespace sim {

std::unique_ptr<BotHabit> MakeReviewHabit();

}  // namespace sim
