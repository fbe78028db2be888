// ai_state.h - what a figure of the island is about (its goal) and its daily pattern.
//
// People use Idle, Work and Sleep as goals, Walk as the "moving" mark of the animation, and
// Emotion when it is authored; Run and Relax are never set by code. The values are saved
// nowhere, but content names them by number, so they never move.
#pragma once

#include <cstdint>

namespace game {

enum class AIState : int32_t { Idle = 0, Walk = 1, Run = 2, Work = 3, Relax = 4, Emotion = 5, Sleep = 6 };

enum class AIBehavior : int32_t { DayWorking = 0, NightWorking = 1, Lazy = 2 };

}  // namespace game
