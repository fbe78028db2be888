// fast_upgrade_item.h - the HUD's fast-upgrade button: buys the offered upgrade on the press,
// then once a frame while it is held.
//
// The HUD writes the offer's kind into typeId (0 a level part, 1..4 a line; 0 also when
// nothing is offered, which the controller then refuses). Press and release of the Button on
// the same object set BuyButtonDown; losing focus or disabling the button clears it. While it
// is not held the button's Animator (if any) is put back to "Normal".
#pragma once

#include <cstdint>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

namespace game {

class FastUpgradeItem : public engine::Component {
 public:
  int32_t typeId = 0;          // the kind of the offered upgrade
  bool BuyButtonDown = false;  // the button is held

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDisable() override { BuyButtonDown = false; }
  void OnFocus(bool focused) override {
    if (!focused) BuyButtonDown = false;
  }

 private:
  void Buy();

  engine::Handle<engine::Button> _button;
  uint64_t _pressFrame = ~0ull;  // the frame whose press already bought
  engine::Handle<engine::Animator> _animator;
};

}  // namespace game
