// battle_pass_item_ui.h - one cell of a step of the battle pass: a reward's picture, title,
// tick and collect button.
//
// Made by the controller from the step template; the cell's children are found by name:
// "Title" (label), "Icon" (image), "Done" (the tick), "Collect" (a button, the claim) and
// "Lock" (shown while the reward is not reached). The cell's own button shows what a skin
// looks like (the preview) or what a music reward is (the description), only while the
// reward is not yet reached.
//
// States (SetEnable): 1 not reached (title, lock), 2 ready (collect button), 3 claimed
// (title, tick). SetClaiming(true) makes the collect button inert while its claim runs.
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class SceneObject;
}

namespace game {

class BattlePassController;
struct BattlePassItem;

class BattlePassItemUI final : public engine::Component {
 public:
  void Init(BattlePassController& controller, BattlePassItem& item, int32_t index);
  void SetEnable(int32_t state);
  void SetClaiming(bool claiming);
  int32_t State() const { return _state; }

  void GetReward();
  void ShowDecription();
  void ShowPreview();

 private:
  engine::SceneObject* Child(const char* name) const;

  engine::Handle<BattlePassController> _battlePassController;
  BattlePassItem* _battlePassItem = nullptr;  // owned by the controller, which outlives its rows
  int32_t _state = 0;
};

}  // namespace game
