// spinner_reward_handler.h - one sector of the wheel and the reward it pays.
//
//   _typeID 0   time travel of _rewardCount minutes (free; skipped without time travel)
//           1   _rewardCount diamonds, with the HUD's flying diamond
//           2   _rewardCount free spins
//           3   _rewardCount tickets
// Any other kind pays nothing (logged).
//
// The sector object carries the coloured wedge (an Image; the controller sets its fill and
// turn from the sector's place on the wheel) and two children it places at the middle of the
// wedge: "Icon" (an Image showing `icon`) and "Amount" (a Label showing the count).
//
// Authored fields: "icon" (sprite name, also shown in the reward window), "_typeID",
// "_rewardCount", "_size" (its share of the wheel against the other sectors' sizes; default 1).
#pragma once

#include <cstdint>
#include <string>

#include "engine/object/component.h"

namespace game {

class SpinnerController;

class SpinnerRewardHandler : public engine::Component {
 public:
  enum Kind : int32_t { TimeTravel = 0, Diamonds = 1, Spins = 2, Tickets = 3 };

  std::string icon;
  int32_t _typeID = Diamonds;
  int32_t _rewardCount = 0;
  float _size = 1.0f;

  // Pays the sector's reward through the wallet, the time travel or the spinner. False (logged)
  // when nothing could be paid: an unknown kind, a count of 0 or less, a missing receiver.
  bool GetReward(SpinnerController& spinner);

  // The text on the wedge: "30 min" for time travel, the number otherwise.
  std::string AmountText() const;

  void Load(engine::Fields& fields) override;
};

}  // namespace game
