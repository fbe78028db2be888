// upgrade_big_item_handler.cpp - the big row of a hand-collected group.
#include "game/core/upgrade_big_item_handler.h"

#include "engine/anim/animator.h"
#include "engine/object/scene_object.h"
#include "game/core/find_below.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/slider.h"
#include "game/core/group_handler.h"

namespace game {

// The lookup happens once per row, whichever comes first: this call or an outside call to
// FindControls.
void UpgradeBigItemHandler::OnCreate() { FindControls(); }

void UpgradeBigItemHandler::FindControls() {
  // The guard also protects the click subscriptions below: a second pass would add them again, and
  // one click would then forward the purchase twice.
  if (_controlsFound) return;
  _controlsFound = true;
  engine::SceneObject& root = Object();
  icon = ControlBelow<engine::Image>(root, "icon");
  title = ControlBelow<engine::Label>(root, "title");
  levelSlider = ControlBelow<engine::Slider>(root, "levelSlider");
  levelText = ControlBelow<engine::Label>(root, "levelText");
  buyButton = ControlBelow<engine::Button>(root, "buyButton");
  _selfAnimatorBuyButton = ControlBelow<engine::Animator>(root, "buyButton");
  autoCollectButton = ControlBelow<engine::Button>(root, "autoCollectButton");
  _selfAnimatorAutoCollectButton = ControlBelow<engine::Animator>(root, "autoCollectButton");
  if (engine::SceneObject* bought = FindBelow(root, "buyedIcon")) buyedIcon = bought->GetHandle();
  if (engine::SceneObject* price = FindBelow(root, "priceIcon")) priceIcon = price->GetHandle();
  descText = ControlBelow<engine::Label>(root, "descText");
  costText = ControlBelow<engine::Label>(root, "costText");
  secondCostText = ControlBelow<engine::Label>(root, "secondCostText");
  // The opacity group sits on the row object itself, so it is taken from the root and not searched
  // for below it.
  if (auto* group = root.GetComponent<engine::OpacityGroup>()) canvasGroup = group->HandleAs<engine::OpacityGroup>();
  if (engine::Button* button = buyButton.Get())
    button->onClick.Subscribe(Lifetime(), [this] { UpdateItemCollectionSpeed(); });
  if (engine::Button* button = autoCollectButton.Get())
    button->onClick.Subscribe(Lifetime(), [this] { UpdateItemCollectionType(); });
}

// The row lends its frame to the group, which answers through UpdateBuyButton and
// UpdateAutoCollectButton; a row without a group keeps its buttons as they are.
void UpgradeBigItemHandler::OnFrame() {
  if (GroupHandler* group = groupHandler.Get()) group->UpdateUIState();
}

void UpgradeBigItemHandler::UpdateItemCollectionSpeed() {
  if (GroupHandler* group = groupHandler.Get()) group->UpdateCollectionSpeed();
}

void UpgradeBigItemHandler::UpdateItemCollectionType() {
  if (GroupHandler* group = groupHandler.Get()) group->UpdateCollectionType();
}

// The flag is stored before the early return, so CanBuy, SpeedDisabled and AutoCollectDisabled
// follow the latest call even while the row is hidden. The button and its animator catch up on the
// first call made when both are active.
void UpgradeBigItemHandler::SetButton(engine::Button* button, engine::Animator* animator, bool disable, bool& flag) {
  flag = disable;
  if (!button || !button->Object().ActiveInHierarchy() || !Object().ActiveInHierarchy()) return;
  button->SetInteractable(!disable);
  // Only a change is passed on: the flag and the trigger are the same every frame otherwise.
  if (!animator || animator->GetBool("DisabledBool") == disable) return;
  // Resetting on enable drops a "Disabled" trigger the animator has not used up yet, which could
  // otherwise grey the button after it was enabled.
  if (disable) animator->SetTrigger("Disabled");
  else animator->ResetTrigger("Disabled");
  // This bool is the memory the change check above compares with, so it has to be written together
  // with the trigger.
  animator->SetBool("DisabledBool", disable);
}

void UpgradeBigItemHandler::UpdateBuyButton(bool disable) {
  SetButton(buyButton.Get(), _selfAnimatorBuyButton.Get(), disable, _canUpdate);
}

void UpgradeBigItemHandler::UpdateAutoCollectButton(bool disable) {
  SetButton(autoCollectButton.Get(), _selfAnimatorAutoCollectButton.Get(), disable, _canUpdateSecond);
}

}  // namespace game
