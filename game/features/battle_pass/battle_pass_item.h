// battle_pass_item.h - one reward of the battle pass's two tracks.
//
//   { "rewardType": 0, "rewardCount": 20, "saveName": "diamonds", "displayedText": "BattlePass.Diamonds",
//     "icon": "diamond" }
//
// rewardType (RewardType): diamonds, tickets, no-ad tickets, spins and time travel (minutes)
// pay rewardCount of their kind; a skin shows decoration variant rewardCount on the skin
// holders named saveName; music unlocks theme rewardCount. Scene rewards pay nothing, so
// none is authored.
//
// Saved key: saveName ".battlepass." track "." rewardCount (track "simple" or "premium"), 1
// once claimed. The track is part of the key, so two items with the same stem and amount
// on the two tracks are claimed one by one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/handle.h"

namespace engine {
class Fields;
}

namespace game {

class BattlePassItemUI;

enum class RewardType : int32_t {
  diamonds = 0,
  tickets = 1,
  noAdTickets = 2,
  spins = 3,
  scene = 4,
  skin = 5,
  music = 6,
  timetravel = 7,
};

struct BattlePassItem {
  RewardType rewardType = RewardType::diamonds;
  int32_t rewardCount = 0;
  std::string saveName;
  std::string displayedText;  // localization key of the row's and the popup's title
  std::string icon = "star";  // sprite name
  bool premium = false;       // which track (set by the controller)
  engine::Handle<BattlePassItemUI> battlePassItemUI;
  bool isCollected = false;
  bool isClaiming = false;    // the claim routine runs: the row takes no second press

  std::string SaveKey() const;
  void Load(engine::Fields& fields);
};

}  // namespace game
