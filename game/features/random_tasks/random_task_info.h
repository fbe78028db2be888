// random_task_info.h - a counting goal of the random tasks: collect so many of one kind.
//
// In a scene file: { "randomTaskObjectType": 3, "id": 2, "neededLevel": 2, "rewardDiamond": 4,
//                    "canRewardCollect": false, "icon": "boat", "description": "RandomTasks.Boats" }
// (the description is a localization key with one argument, the count needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Fields;
}

namespace game {

// What a counting goal counts, and the event that counts it.
enum class RandomTaskObjectType : int32_t {
  asterix = 0,      // a tapped coin bubble (onRandomMoneyReward)
  goldenChest = 1,  // onGoldenChestReward
  silverChest = 2,  // onSilverChestReward
  boat = 3,         // onBoatReward
  surpriseBox = 4,  // onSurpriseBox
};
constexpr int32_t kRandomTaskObjectTypes = 5;

struct RandomTaskInfo {
  RandomTaskObjectType randomTaskObjectType = RandomTaskObjectType::asterix;
  int32_t id = 0;              // place in the sequence (sequence tasks)
  int32_t neededLevel = 1;     // count needed
  int32_t rewardDiamond = 0;   // diamonds the claim pays
  bool canRewardCollect = false;  // a pool task that, once claimed, is never drawn again
  bool isRewardCollect = false;   // claimed (pool tasks; saved)
  std::string icon;
  std::string description;

  void Load(engine::Fields& record);
};

}  // namespace game
