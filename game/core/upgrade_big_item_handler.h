// upgrade_big_item_handler.h - the big row of a hand-collected group: a faster collection
// cycle for coins and automatic collection for diamonds.
//
// The HUD makes the row (GameUIOperations::InstantateNewUpgradeBigItem); the group links it to
// itself and fills it (GroupHandler::UpdateUI), and sets its two buttons every frame
// (GroupHandler::UpdateUIState, run from this row's frame). The buttons forward to the group.
//
// Controls found by name below the row: "icon", "title", "levelSlider", "levelText",
// "buyButton", "autoCollectButton" (Buttons with an Animator each: trigger "Disabled", bool
// "DisabledBool"), "buyedIcon", "priceIcon", "descText", "costText", "secondCostText"; the
// row's own OpacityGroup dims it while the group has no level.
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Animator;
class Button;
class Image;
class Label;
class OpacityGroup;
class Slider;
}  // namespace engine

namespace game {

class GroupHandler;

class UpgradeBigItemHandler : public engine::Component {
 public:
  // ---- controls ----
  engine::Handle<engine::Image> icon;
  engine::Handle<engine::Label> title;
  engine::Handle<engine::Slider> levelSlider;
  engine::Handle<engine::Label> levelText;
  engine::Handle<engine::Button> buyButton;
  engine::Handle<engine::Animator> _selfAnimatorBuyButton;
  engine::Handle<engine::Button> autoCollectButton;
  engine::Handle<engine::Animator> _selfAnimatorAutoCollectButton;
  engine::Handle<engine::SceneObject> buyedIcon;
  engine::Handle<engine::SceneObject> priceIcon;
  engine::Handle<engine::Label> descText;
  engine::Handle<engine::Label> costText;
  engine::Handle<engine::Label> secondCostText;
  engine::Handle<engine::OpacityGroup> canvasGroup;
  engine::Handle<GroupHandler> groupHandler;  // the row's group

  // The two purchases (bound to the buttons).
  void UpdateItemCollectionSpeed();
  void UpdateItemCollectionType();
  // The group sets its buttons every frame: disable true greys them out.
  void UpdateBuyButton(bool disable);
  void UpdateAutoCollectButton(bool disable);
  // At least one of the two buttons is enabled.
  bool CanBuy() const { return !_canUpdate || !_canUpdateSecond; }
  bool SpeedDisabled() const { return _canUpdate; }
  bool AutoCollectDisabled() const { return _canUpdateSecond; }
  // The row takes a press on itself: the touch began on the interface, not on the island.
  void SetInputOnLockedArea() {}

  // Finds the controls (also done when the row is created).
  void FindControls();

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void SetButton(engine::Button* button, engine::Animator* animator, bool disable, bool& flag);

  bool _canUpdate = true;        // the speed button is disabled
  bool _canUpdateSecond = true;  // the automatic-collection button is disabled
  bool _controlsFound = false;
};

}  // namespace game
