// dimonds_button_handler.cpp - the diamond button's once-a-second check.
#include "game/ui/widgets/dimonds_button_handler.h"

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "game/core/game_controller.h"

namespace game {

// Sets whether the button on its own object can be pressed, from the game controller's answer
// about the diamonds. Creation keeps a handle to the button, enabling checks at once and starts a
// repeating timer, and disabling cancels that timer.
void DimondsButtonHandler::OnCreate() {
  if (engine::Button* button = Object().GetComponent<engine::Button>()) _button = button->HandleAs<engine::Button>();
}

void DimondsButtonHandler::OnEnable() {
  CheckDiamondsState();
  // The first repeat is a full period away, because the direct call above has just done the check.
  check_ = InvokeRepeating(kCheckPeriod, kCheckPeriod, [this] { CheckDiamondsState(); });
}

void DimondsButtonHandler::OnDisable() {
  CancelInvoke(check_);
  check_ = 0;
}

void DimondsButtonHandler::CheckDiamondsState() {
  engine::Button* button = _button.Get();
  if (!button) return;
  const GameController* game = GameController::Instance();
  button->SetInteractable(game && game->CanUseDiamonds(_neededDiamonds));
}

void DimondsButtonHandler::Load(engine::Fields& fields) { _neededDiamonds = fields.Int("_neededDiamonds", _neededDiamonds); }

}  // namespace game
