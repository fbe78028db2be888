// group_handler.h - one group of a group line: its share of the line's levels, its stages,
// its locks, and the collection upgrades of groups that are collected by hand.
//
// A group does not save its level: its line spreads the line's level over its groups when the
// scene starts (GroupController::LoadCurrentLevel) and starts the group's level-up routine on
// every purchase. Stages (GroupLevel) appear as the group's level reaches their neededLevel.
//
// Automatic groups add their line's income to the coins per second. Hand-collected groups
// (autoCollect false) pay once per production cycle of productionSpeed seconds through their
// production bar; they can buy a shorter cycle with coins (UpdateCollectionSpeed) and
// automatic collection with diamonds (UpdateCollectionType).
//
// Saved keys (integers; L = the location suffix, nothing for location 1):
//   _prefsKey + "collectionSpeedLevel" + L   (default 0)
//   _prefsKey + "autoCollect" + L            (1 or 0, true only for 1; default 0)
// Read at creation (a speed level outside 0..collectionSpeedMaxLevel is clamped, with a log
// line naming the key); written when the application loses focus, at quit, after each speed or
// automatic-collection purchase and after each level-up.
//
// Authored fields (scene file): "_prefsKey", "maxLevel", "_useInTutorial", "autoCollect",
// "collectingMultiliper", "autoCollectingPrice", "autoCollectingSpeedPrice", "productionSpeed",
// "collectionSpeedMaxLevel", "_useZoom", "_targetPositionOffset", "_targetSimplePositionOffset",
// "_productionBarPrefab", "_forNonAutoColectingPoint", "_levelEffectPrefab",
// "_levelEffectScaleMulltilipe", "_levelUpEffectPrefab", "_levelUpEffectScaleMulltilipe",
// "groupLevels" (group_level.h), "groupRequirements" (group_requirement.h), "gameController",
// "groupController" (usually left out: the line links its groups to itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/group_level.h"
#include "game/core/group_requirement.h"
#include "game/core/group_settings.h"

namespace game {

class GameController;
class GroupController;
class UpgradeBigItemHandler;

class GroupHandler : public engine::Component {
 public:
  // ---- authored ----
  std::string _prefsKey;            // unique key prefix of the group
  int32_t maxLevel = 0;             // the group's share of its line's levels
  bool _useInTutorial = false;      // the group takes part in the tutorial's collection steps
  bool autoCollect = true;          // true: income goes to the coins per second
  int32_t collectingMultiliper = 1; // factor on each collection's payout
  int32_t autoCollectingPrice = 0;  // price of automatic collection, in diamonds
  double autoCollectingSpeedPrice = 0.0;  // coin factor of the collection-speed price
  float productionSpeed = 5.0f;     // seconds a collection (authored base, then shortened)
  int32_t collectionSpeedMaxLevel = 0;  // number of speed levels
  bool _useZoom = true;             // the camera may zoom when focusing this group
  glm::vec3 _targetPositionOffset{0.0f, 25.0f, -75.0f};        // camera offset with zoom
  glm::vec3 _targetSimplePositionOffset{0.0f, 25.0f, -75.0f};  // camera offset without zoom
  std::string _productionBarPrefab;  // template of the production bar
  engine::Handle<engine::SceneObject> _forNonAutoColectingPoint;  // where the bar floats
  std::string _levelEffectPrefab;    // template of the effect when a new stage is reached
  float _levelEffectScaleMulltilipe = 1.0f;
  std::string _levelUpEffectPrefab;  // template of the effect on any other level-up
  float _levelUpEffectScaleMulltilipe = 1.0f;
  std::vector<GroupLevel> groupLevels;              // the stages, in order
  std::vector<GroupRequirement> groupRequirements;  // the group's locks, in order
  engine::Handle<GameController> gameController;
  engine::Handle<GroupController> groupController;

  // ---- state ----
  int32_t currentLevel = 0;          // given by the line at load, raised by level-ups
  bool autoAutoCollect = false;      // automatic collection was bought
  int32_t collectionSpeedLevel = 0;  // speed levels bought

  // ---- income and prices ----
  // The line settings' _currency * currentLevel^_currencyMultilipe, or _currency when that is
  // not positive. 0 without a line.
  double GetCurrentCurrency() const;
  // The payout of one collection: GetCurrentCurrency() * collectingMultiliper.
  double GetCurrentCurrencyTake() const;
  // Price of the next speed level: autoCollectingSpeedPrice * (L + 1)^e + the line's additive
  // price term * (L + 11)^e, with L = collectionSpeedLevel and e the line's price exponent.
  double GetCollectionSpeedPrice() const;
  // The cycle time with `level` speed levels, the same after the purchase, in the big row's
  // preview and after a restart: d - d/2 * level / collectionSpeedMaxLevel, kept within
  // [d/2, d] (no speed levels at all: d).
  float CollectionCycleTime(int32_t level) const;
  float DefaultProductionSpeed() const { return _defaultProductionSpeed; }

  // ---- stages ----
  // The current stage (at least the first; null when there are no stages) and the next one
  // (null past the last).
  const GroupLevel* GetCurrentGroupLevel() const;
  const GroupLevel* GetNextGroupLevel() const;
  // A next stage exists and the group's level has reached it.
  bool CanGetNextGroupLevel() const;
  int32_t CurrentVisualLevel() const { return _currentVisualLevel; }

  // ---- the line's view of the group ----
  // Full: the line is below its maxLevel and this group has reached its own; once the line
  // has reached its maxLevel every group is full unless the line is endless.
  bool IsGroupFullUpdate() const;
  bool CanUpdateTo(int32_t level) const;
  // The lock test at `level` over the first `requirementsCount` requirements (-1: all).
  bool isLevelLocked(int32_t level, int32_t requirementsCount) const;
  // One line per unmet requirement that applies at `level`, joined by "<br>": the target's
  // localized name, " ", localized "Main.LvL", " ", the level needed in line terms.
  std::string LevelRequirements(int32_t level) const;
  // The summed maxLevel of the groups before this one in its line.
  int32_t GetRealLevel() const;
  GroupInfo GetGroupInfo() const;
  LevelItemType Kind() const;
  // The line's settings; null without a line.
  const GroupSettings* LineSettings() const;

  // ---- level changes ----
  // Shows the stages for a level the line loaded (called once, when the line starts).
  void LoadCurrentLevel(int32_t level);
  // The level-up routine (its first step runs now; the rest after 0.75 s).
  void UpdateLevel(bool useCam, bool useZoom, int32_t addedLevel);

  // ---- collection upgrades (hand-collected groups) ----
  // Buys the next speed level with coins. Refused (nothing changes) unless the group has a
  // level, a speed level is left and the player can pay.
  void UpdateCollectionSpeed();
  // Buys automatic collection with autoCollectingPrice diamonds. Refused unless the group has
  // a level, has not bought it and the player holds the diamonds.
  void UpdateCollectionType();

  // ---- the big row (hand-collected groups) ----
  // Asks the HUD for the group's big row and fills it; automatic groups get none.
  void InstantateUpgradeBigItemHandler();
  // Fills the big row from the group (texts only when something shown changed).
  void UpdateUI();
  // Sets the big row's two buttons for the wallet and the group, then refreshes it (the
  // row's frame calls this).
  void UpdateUIState();
  UpgradeBigItemHandler* BigItem() const;
  // The camera flies to the stage on show (a tutorial points at the group).
  void CameraFoucus();

  void SaveSettings() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  GameController* Controller() const;
  engine::Routine LevelUpRoutine(bool useCam, bool useZoom, int32_t addedLevel);
  void SpawnEffect(const GroupLevel& stage, const std::string& templateName, float scale) const;
  void LoadSavedKeys();
  std::string SpeedLevelKey() const;
  std::string AutoCollectKey() const;

  engine::Handle<UpgradeBigItemHandler> _upgradeBigItemHandler;  // the big row, or empty
  // What the big row shows was built from these; a frame with the same values writes nothing.
  struct BigRowShown {
    int32_t currentLevel = -1;
    int32_t speedLevel = -1;
    double price = -1.0;
    bool autoCollect = false;
    bool dirty = true;  // a language change or a first fill
  } _bigRowShown;
  std::string _bigRowText, _bigRowNumber;  // reusable text of the big row

  bool _isNewLevel = false;          // while loading: a reached isNewLevel stage has been shown
  int32_t _currentVisualLevel = -1;  // index of the current stage; -1 before the first
  float _defaultProductionSpeed = 5.0f;  // the authored productionSpeed
};

}  // namespace game
