// fast_upgrade_item.cpp - the fast-upgrade button.
#include "game/core/fast_upgrade_item.h"

#include "engine/anim/animator.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "game/core/game_controller.h"

namespace game {

void FastUpgradeItem::OnCreate() {
  if (auto* button = Object().GetComponent<engine::Button>()) {
    _button = button->HandleAs<engine::Button>();
    button->onPress.Subscribe(Lifetime(), [this] {
      BuyButtonDown = true;
      // The press buys at once (a tap shorter than a frame still buys); holding buys on.
      _pressFrame = GetWorld().GetClock().FrameCount();
      Buy();
    });
    button->onRelease.Subscribe(Lifetime(), [this] { BuyButtonDown = false; });
  }
  if (auto* animator = Object().GetComponent<engine::Animator>()) _animator = animator->HandleAs<engine::Animator>();
}

void FastUpgradeItem::OnFrame() {
  if (!BuyButtonDown) {
    // Layer 0 is left alone while it is already in "Normal" or while "DisabledBool" is set, so the
    // trigger isn't raised again each idle frame.
    if (engine::Animator* animator = _animator.Get())
      if (!animator->IsInState("Normal", 0) && animator->HasParameter("Normal") && !animator->GetBool("DisabledBool"))
        animator->SetTrigger("Normal");
    return;
  }
  // Keeps one press from buying twice in its own frame: pressed in frame 100, the handler buys and
  // this skips 100, then buys in 101 if still held.
  if (GetWorld().GetClock().FrameCount() != _pressFrame) Buy();
}

void FastUpgradeItem::Buy() {
  engine::Button* button = _button.Get();
  // Checked for every purchase, so a hold stops buying once the button can't be pressed, though
  // BuyButtonDown stays true.
  if (!button || !button->IsInteractable()) return;
  GameController* game = GameController::Instance();
  if (!game) return;
  game->UpdateItem(typeId);
  game->CheckAvailbleFastUpdate();
}

}  // namespace game
