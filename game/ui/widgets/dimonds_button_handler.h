// dimonds_button_handler.h - keeps a button that costs diamonds pressable only while the
// player has them.
//
// While enabled it asks GameController::CanUseDiamonds(_neededDiamonds) at once and then once a
// second, so the button wakes within a second of the diamonds arriving. Without a game
// controller (a scene with no location) the button stays off.
//
// Scene fields: "_neededDiamonds". The button is the one on this object.
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Button;
}

namespace game {

class DimondsButtonHandler : public engine::Component {
 public:
  static constexpr double kCheckPeriod = 1.0;  // seconds

  int32_t _neededDiamonds = 0;

  void CheckDiamondsState();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Handle<engine::Button> _button;
  engine::TimerId check_ = 0;
};

}  // namespace game
