// ai_state.h - what a figure of the island is doing, and when it works.
//
// Shared by the people and the animals: a person's state machine walks these, an animal only
// carries its authored state (it roams on timers instead). The numbers are saved in content,
// so they never change.
#pragma once

#include <cstdint>

namespace game {

enum class AIState : int32_t { Idle = 0, Walk = 1, Run = 2, Work = 3, Relax = 4, Emotion = 5, Sleep = 6 };

enum class AIBehavior : int32_t { DayWorking = 0, NightWorking = 1, Lazy = 2 };

}  // namespace game
