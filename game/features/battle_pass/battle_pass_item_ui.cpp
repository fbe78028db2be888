// battle_pass_item_ui.cpp - a reward cell's looks and presses.
#include "game/features/battle_pass/battle_pass_item_ui.h"

#include "engine/object/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/features/battle_pass/battle_pass_controller.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Looks the part up by name on each call and keeps no pointer. Callers test the result, so a step
// template may leave out a part and the rest of the cell still works.
engine::SceneObject* BattlePassItemUI::Child(const char* name) const { return Object().Find(name); }

// Binds the cell to its item by address, so the item must not move in memory while the cell lives.
// Each call subscribes the press and language handlers again, so a cell is meant to be initialised
// once, and before the first SetEnable.
void BattlePassItemUI::Init(BattlePassController& controller, BattlePassItem& item, int32_t) {
  _battlePassController = controller.HandleAs<BattlePassController>();
  _battlePassItem = &item;
  if (engine::SceneObject* title = Child("Title"))
    if (auto* label = title->GetComponent<engine::Label>())
      label->SetText(LocalizationManager::Of(GetWorld()).Localize(item.displayedText, item.rewardCount));
  if (engine::SceneObject* icon = Child("Icon"))
    if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(item.icon);
  if (engine::SceneObject* collect = Child("Collect"))
    if (auto* button = collect->GetComponent<engine::Button>()) button->onClick.Subscribe(Lifetime(), [this] { GetReward(); });
  if (auto* button = Object().GetComponent<engine::Button>())
    button->onClick.Subscribe(Lifetime(), [this] {
      if (!_battlePassItem) return;
      // Once SetEnable has run, only skins and music leave this button pressable, so the other
      // branch then serves music.
      if (_battlePassItem->rewardType == RewardType::skin) ShowPreview();
      else ShowDecription();
    });
  // A language change re-renders the title.
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    if (!_battlePassItem) return;
    if (engine::SceneObject* title = Child("Title"))
      if (auto* label = title->GetComponent<engine::Label>())
        label->SetText(LocalizationManager::Of(GetWorld()).Localize(_battlePassItem->displayedText, _battlePassItem->rewardCount));
  });
}

// Acts only on a change of state, so it can be called repeatedly at little cost. The item must be
// bound first: without one canLook is false, and a repeat of the same state would not work it out
// again.
void BattlePassItemUI::SetEnable(int32_t state) {
  if (state == _state) return;
  _state = state;
  const auto show = [this](const char* name, bool shown) {
    if (engine::SceneObject* child = Child(name); child && child->ActiveSelf() != shown) child->SetActive(shown);
  };
  // The title gives way to the collect button: going from 1 to 2 hides Title and Lock and shows
  // Collect.
  show("Title", state != 2);
  show("Collect", state == 2);
  show("Done", state == 3);
  show("Lock", state == 1);
  // Only a skin or a tune that is still ahead can be looked at before it is earned.
  const bool canLook = state == 1 && _battlePassItem &&
                       (_battlePassItem->rewardType == RewardType::skin || _battlePassItem->rewardType == RewardType::music);
  if (auto* button = Object().GetComponent<engine::Button>()) button->SetInteractable(canLook);
  if (auto* image = Object().GetComponent<engine::Image>()) image->SetRaycastTarget(canLook);
}

// Leaves _state alone, and SetEnable does not undo it, so a claim that ends needs a matching
// SetClaiming(false) before the button can be pressed again.
void BattlePassItemUI::SetClaiming(bool claiming) {
  if (engine::SceneObject* collect = Child("Collect"))
    if (auto* button = collect->GetComponent<engine::Button>()) button->SetInteractable(!claiming);
}

// Changes nothing in the cell itself: the controller does the claim, and the looks change only
// through SetEnable and SetClaiming.
void BattlePassItemUI::GetReward() {
  if (BattlePassController* controller = _battlePassController.Get()) controller->GetRewrad(_battlePassItem);
}

void BattlePassItemUI::ShowDecription() {
  BattlePassController* controller = _battlePassController.Get();
  if (!controller || !_battlePassItem) return;
  controller->ShowRewardDescription(
      LocalizationManager::Of(GetWorld()).Localize(_battlePassItem->displayedText, _battlePassItem->rewardCount),
      _battlePassItem->icon);
}

void BattlePassItemUI::ShowPreview() {
  if (BattlePassController* controller = _battlePassController.Get(); controller && _battlePassItem)
    controller->PreviewSkin(*_battlePassItem);
}

}  // namespace game
