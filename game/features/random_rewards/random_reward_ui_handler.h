// random_reward_ui_handler.h - one coin bubble over the island.
//
// Taken from the pool by the random reward controller, which sets uiPoint and itself. Each
// frame the bubble sits where the camera sees its point, raised by the controller's _offset
// (hidden while the point is behind the camera). A press on its button (found on its own
// object) pays once; an untapped bubble asks to be removed after 10 s.
#pragma once

#include <cstdint>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/time/routine.h"

namespace engine {
class SceneObject;
}

namespace game {

class RandomRewardController;

class RandomRewardUIHandler : public engine::Component {
 public:
  int32_t id = 0;
  engine::Handle<engine::SceneObject> uiPoint;
  engine::Handle<RandomRewardController> randomRewardController;
  bool isDesroyed = false;
  bool isRewardCollected = false;

  // The bubble's button: pays once, then the bubble goes at the next frame.
  void TakeReward();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnLateFrame() override;

 private:
  engine::Routine Expire();
  engine::Routine RemoveNextFrame();
};

}  // namespace game
