// game_ui_operations.h - what the economy core asks of the HUD, and the values it hands over.
//
// The HUD (GameUI) owns no amounts: the game controller changes the wallet and then tells the
// HUD the old value and the change; the offer and list operations hand it ready row values.
// The HUD component implements this interface; the game controller finds it on its "gameUI"
// object (or, when that is not authored, as the first component of the world that implements
// it) and skips every call while there is none, so a location runs headless without a HUD.
//
// Row and offer values are plain records: UpgradeItemValues is one row of an upgrade tab
// (level part or line), FastUpdateOffer the single upgrade on the fast-upgrade button. They
// name their upgrade by weak handle: a HUD that keeps a row past a scene change finds it empty
// instead of calling a destroyed object.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/object/handle.h"
#include "game/core/group_settings.h"

namespace game {

class LevelPartHandler;
class GroupController;
class UpgradeBigItemHandler;

// One row of the upgrade lists (tabs 0..4).
struct UpgradeItemValues {
  LevelItemType levelItemType = LevelItemType::Island;  // the tab
  int32_t id = 0;              // place in the tab: level parts first on the Island tab, then lines
  GroupInfo info;              // kind, icon and name key
  int32_t stateId = 0;         // 0 locked, 1 open, 2 can level, 3 finished, 4 bought but locked
  int32_t currentlevel = 0;
  int32_t nextVisualLevel = 0; // the level of the next visible change (a part: its maxLevel)
  double coinsPerSecond = 0.0; // income now (coins a collection for hand-collected lines)
  double price = 0.0;          // price of the next level
  std::string description;     // the lock text; empty when nothing is missing
  float coinsProductionTime = 0.0f;  // seconds a collection; 0 for automatic income
  engine::Handle<LevelPartHandler> levelPartHandler;  // the row's level part, or empty
  engine::Handle<GroupController> groupController;    // the row's line, or empty
};

// The upgrade shown on the fast-upgrade button. `available` false: nothing to offer.
struct FastUpdateOffer {
  bool available = false;
  GroupInfo info;              // info.levelItemType is the button's typeId
  int32_t currentlevel = 0;
  int32_t nextVisualLevel = 0;
  double coinsPerSecond = 0.0;
  double price = 0.0;
  engine::Handle<LevelPartHandler> levelPartHandler;  // set when a level part is offered
  engine::Handle<GroupController> groupController;    // set when a line is offered
};

class GameUIOperations {
 public:
  virtual ~GameUIOperations() = default;

  // ---- counters: `current` is the value before the change ----
  virtual void UpdateCoins(double current, double added) = 0;
  virtual void UpdateDiamonds(int32_t current, int32_t added) = 0;
  virtual void UpdateTickets(int32_t current, int32_t added) = 0;
  virtual void UpdateNoAdTickets(int32_t current, int32_t added) = 0;
  // Both values come already doubled while double money runs.
  virtual void UpdateCoinsPerSeccound(double current, double added) = 0;
  virtual void UpdateCoinsPerSeccoundMuliliper(std::string_view current, bool enable) = 0;
  // Location progress: summed clamped levels and summed maximum levels.
  virtual void UpdateYear(float value, float maxValue) = 0;
  virtual void DoDayTimeSlider(float delay, bool isDay) = 0;

  // ---- taps ----
  virtual void PopupAdd(int32_t score) = 0;
  virtual void ClickerInfoUpdate(int32_t score) = 0;

  // ---- fast upgrade ----
  virtual void ChangeCurrentFastUpdate(const FastUpdateOffer& offer) = 0;
  virtual void NullFastUpdate() = 0;
  virtual void CheckFastUpdate(double current, double added) = 0;
  virtual void ClickFastUpgrade() = 0;

  // ---- upgrade rows ----
  virtual void AddUpgradeItem(const UpgradeItemValues& row) = 0;
  virtual void UpgradeUpgradedbleItem(const UpgradeItemValues& row) = 0;

  // ---- free camera ----
  virtual void SetClickableItems(bool active) = 0;

  // ---- asked by the rows and the groups (a HUD without them keeps these empty) ----
  // A row purchase flies the camera: the upgrade list keeps its scroll and steps aside.
  virtual void CloseUpgradeList() {}
  // A row purchase flies the camera: every open window and popup closes.
  virtual void CloseAllPanels() {}
  // A new big row of a hand-collected group, or null when the HUD has no such list.
  virtual UpgradeBigItemHandler* InstantateNewUpgradeBigItem() { return nullptr; }
};

}  // namespace game
