// group_controller.h - a group line: a chain of groups of one kind with one level counter.
//
// The line's level is spread over its groups in order (each takes up to its own maxLevel; an
// endless line's surplus goes to its first group, both at load and on purchase, so a restart
// never moves levels between groups or past the first group's lock). Every level is bought with coins through
// the game controller (GameController::UpdateHumans and its siblings) and raises the line's
// income; the current group's stages appear as its level grows.
//
//   price   = _baseCost * level^(_costMultilipe * globalCostMultiliper), or _baseCost at level
//             0, plus the additive term (price_term.h: 3 times the best income rate, taken
//             again at every level-up and when the line opens)
//   income  = automatic current group: _currency * level^_currencyMultilipe (or _currency);
//             hand-collected current group: the sum over the groups with a level of
//             group income * collectingMultiliper (or _currency when that sum is not positive)
//
// Saved keys (no location suffix: the prefix is unique across locations):
//   _prefsKey + "level"            integer, default 0
//   _prefsKey + "priceMultilipe"   double as round-trip text, default 0
// Both are written together: when the application loses focus, after every level-up (the
// additive term is taken then), and when levels are added at load. A saved level outside
// 0..maxLevel (0..kEndlessLevelLimit for an endless line) is bounded at load, with a log line
// naming the key.
//
// Authored fields: "groupSettings" (group_settings.h), "_prefsKey", "maxLevel",
// "_isLevelInfinity" (default true), "_groups" (the GroupHandlers in level order),
// "_gameController" (optional: the scene's controller is found otherwise).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/group_settings.h"
#include "game/core/price_term.h"

namespace engine {
class PreferenceStore;
}

namespace game {

class GameController;
class GroupHandler;

class GroupController : public engine::Component {
 public:
  // The highest level an endless line loads with: far beyond anything a player can buy, far
  // below the 32-bit edge where level sums (next targets, speed prices) would overflow.
  static constexpr int32_t kEndlessLevelLimit = 1'000'000;

  // ---- authored ----
  std::shared_ptr<const GroupSettings> groupSettings;
  std::string _prefsKey;        // unique key prefix of the line
  int32_t maxLevel = 0;         // in practice the sum of its groups' maxima
  bool _isLevelInfinity = true; // endless: may level beyond maxLevel
  std::vector<engine::Handle<GroupHandler>> _groups;  // in level order
  engine::Handle<GameController> _gameController;

  // ---- state ----
  int32_t currentLevel = 0;

  // ---- prices and income ----
  double GetCurrentPrice() const;
  // The line's income now (see the top of this file).
  double GetCurrentCurrency() const;
  // The mean productionSpeed of the groups with a level, when the current group is collected
  // by hand; 0 otherwise.
  float GetCurrentCurrencyTimeUpdate() const;
  // The level at which the next visible change happens (next stage or next group).
  int32_t GetCurrentMaxLevel() const;
  double PriceMultilipe() const { return _priceMultilipe.Value(); }

  // ---- groups ----
  // The first group that is not full; the last group when all are. Null without groups.
  GroupHandler* GetCurrentGroupHandler() const;
  // The second group that is not full; the last group when there is none.
  GroupHandler* GetNextGroupHandler() const;
  // The first living group: where an endless line's levels past maxLevel go.
  GroupHandler* FirstGroup() const;
  // The current (or the given) group is not full and not locked at its own level.
  bool CanGetNextLevel(int32_t requirementsCount) const;
  bool CanGetNextLevel(const GroupHandler* group, int32_t requirementsCount) const;
  bool CanGetLevel(int32_t level) const;
  bool CanUpdateTo(int32_t level) const;
  bool isLevelLocked(int32_t requirementsCount) const;
  std::string LevelRequirements() const;
  // State code (UpgradeState in price_term.h).
  int32_t GetGroupState() const;
  // The lock watch (the game controller calls it after level changes): a line seen locked
  // that is open now takes its term.
  void NoteLock();
  // A term above 3 times `bestRate` (a damaged save) is taken again.
  void BoundPriceTerm(double bestRate);
  GroupInfo GetGroupInfo() const;
  LevelItemType Kind() const;

  // ---- level changes ----
  // One purchase's level-up. A step of exactly one level that CanGetNextLevel(-1) refuses
  // does nothing.
  void UpdateLevel(bool useCam, bool useZoom, int32_t addedLevel);
  // Levels every group to its maximum, one level each 0.1 s (developer tool); ignored while
  // it already runs.
  void UpdateAllLevels(bool useCam);

  // ---- persistence ----
  // Adds subLevels (saved at once when positive), then spreads the level over the groups.
  void LoadCurrentLevel(int32_t subLevels);
  void LoadSettings();
  void SaveSettings() const;
  // The saved additive term when it is above 0 and was saved by this version; otherwise
  // 3 times the best income rate (not saved).
  void GetPriceMultilipe();
  // 3 times the best income rate; saves the line.
  void UpdatePriceMultilipe();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  GameController* Controller() const;
  engine::PreferenceStore& Store() const;
  // Income formula for an automatic current group: the line settings at the line's level.
  double AutomaticIncome() const;
  // Recomputes the income after a level change and adds the increase to the coins per second.
  void AddIncomeIncrease();
  engine::Routine UpdateAllLevelsRoutine(bool useCam);

  double _price = 0.0;          // last price without the additive term; not read by the game
  PriceTerm _priceMultilipe;    // additive price term
  double _currency = 0.0;       // income last added to the coins per second
  engine::RoutineHandle _updateAllLevelsCoroutine;
};

}  // namespace game
