// daily_rewards_item_handler.h - one day of the daily-rewards calendar: what it pays and how
// it looks.
//
//   row->UpdateType(DailyRewardsItemHandler::kAvailable);
//   if (row->GetReward(2)) ...;    // pays twice the day's reward; false when nothing could pay it
//
// Kinds ("_typeID"): 0 time travel minutes, 1 diamonds, 2 wheel spins - handed to the shop's
// reward panel (RewardDelivery) - and 3 coins, paid at once as produced coins with flying
// coins. Looks: -1 missed, 0 done, 1 to come, 2 available today, 3 taken today.
//
// Authored fields (component "DailyRewardsItemHandler"): "_typeID", "_rewardCount",
// "_canvasGroup" (OpacityGroup), "_glow", "_mainBg", "_bottomBg", "_bottomIcon" (images),
// "_rewardText", "_dayText" (labels), "_doneIcon" (sprite, default "tick"). The bottom icon's
// own sprite and the reward text's own colour are the row's defaults.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Image;
class Label;
class OpacityGroup;
}  // namespace engine

namespace game {

class DailyRewardsItemHandler final : public engine::Component {
 public:
  enum Type : int32_t { kMissed = -1, kDone = 0, kToCome = 1, kAvailable = 2, kTakenToday = 3 };
  enum RewardType : int32_t { kTimeTravel = 0, kDiamonds = 1, kSpins = 2, kCoins = 3 };

  int32_t _typeID = kDiamonds;
  int32_t _rewardCount = 0;
  std::string _doneIcon = "tick";

  // Grants the day's reward times `multiliper`. False (logged) when nothing can pay it: no
  // reward panel for a panel kind, no game controller for coins, an unknown kind.
  bool GetReward(int32_t multiliper);
  void UpdateType(int32_t type);
  // Writes the day's number ("Day 3") and its amount.
  void ShowDay(int32_t dayIndex);

  int32_t Look() const { return _look; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;

 private:
  void CaptureDefaults();

  engine::Handle<engine::OpacityGroup> _canvasGroup;
  engine::Handle<engine::Image> _glow, _mainBg, _bottomBg, _bottomIcon;
  engine::Handle<engine::Label> _rewardText, _dayText;
  std::string _defaultIcon;
  glm::vec4 _colorRewardText{1.0f};
  int32_t _look = kToCome;
  bool _captured = false;  // the defaults above were taken from the authored row
};

}  // namespace game
