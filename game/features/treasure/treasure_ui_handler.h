// treasure_ui_handler.h - the screen button that follows a treasure on the island, and
// the tap on the treasure itself.
//
// SpecialRewardUIHandler: spawned by the treasure's controller, which sets the target and
// the icon. Each frame the button sits where the camera sees the target, _offset above it
// (hidden while it is behind the camera). A press plays the "Light" haptic and opens the
// treasure. Its icon is the child image "Icon".
//
// SpecialRewardHandler: on the treasure's object (with colliders below it). A tap that the
// touch camera picks on one of those colliders opens the treasure.
//
// Scene fields: "_offset" (world units up, default 2); SpecialRewardHandler:
// "specialRewardController".
#pragma once

#include <string_view>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class SceneObject;
class TouchCamera;
}  // namespace engine

namespace game {

class SpecialRewardController;

class SpecialRewardUIHandler : public engine::Component {
 public:
  float _offset = 2.0f;
  engine::Handle<SpecialRewardController> specialRewardController;
  engine::Handle<engine::SceneObject> target;

  void ChangeIcon(std::string_view sprite);
  void TakeReward();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnLateFrame() override;
};

class SpecialRewardHandler : public engine::Component {
 public:
  engine::Handle<SpecialRewardController> specialRewardController;

  void TakeReward();

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
};

}  // namespace game
