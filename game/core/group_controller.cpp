// group_controller.cpp - a group line's prices, income, groups and saved level.
#include "game/core/group_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "game/core/game_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_formulas.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {

namespace {
constexpr double kAllLevelsStep = 0.1;  // seconds between the levels of the level-all routine
// At a best income of 200 coins a second the term handed over is 600 coins.
constexpr double kLineTermFactor = 3.0;  // additive price term: this many seconds of best income
}  // namespace

void GroupController::Load(engine::Fields& f) {
  groupSettings = LoadGroupSettingsField(f, GetWorld());
  // The save keys are this prefix with "level" or "priceMultilipe" appended directly, so two lines
  // with the same prefix would overwrite each other's progress.
  _prefsKey = f.String("_prefsKey");
  maxLevel = f.Int("maxLevel", maxLevel);
  _isLevelInfinity = f.Bool("_isLevelInfinity", _isLevelInfinity);
  f.RefList("_groups", _groups);
  f.Ref("_gameController", _gameController);
  if (_prefsKey.empty()) f.Fail("_prefsKey", "every line needs a unique key prefix");
  if (maxLevel < 0) f.Fail("maxLevel", "a line's maximum level can't be negative");
}

// The authored controller goes first, then the global instance. Both can be missing, so callers
// test the result for null.
GameController* GroupController::Controller() const {
  if (GameController* controller = _gameController.Get()) return controller;
  return GameController::Instance();
}

engine::PreferenceStore& GroupController::Store() const { return UtilityHelper::SaveStore(GetWorld()); }

LevelItemType GroupController::Kind() const {
  return groupSettings ? groupSettings->_levelItemType : LevelItemType::None;
}

void GroupController::OnCreate() {
  // Default settings stand in for missing ones, because the price, income and info methods use
  // groupSettings without a check.
  if (!groupSettings) groupSettings = std::make_shared<GroupSettings>();
  // The groups of a line know their line; a group authored with another line keeps it.
  for (const auto& handle : _groups)
    if (GroupHandler* group = handle.Get(); group && !group->groupController)
      group->groupController = HandleAs<GroupController>();
}

void GroupController::OnStart() {
  _price = groupSettings->_baseCost;
  _currency = groupSettings->_currency;
  LoadSettings();  // also spreads the level over the groups
  // Comes after LoadSettings, which reports this line's saved income to the controller; the term
  // is worked out from the controller's production rate.
  GetPriceMultilipe();
}

// Leaving the application saves the level and the term; coming back reads the term again against
// the production rate of that moment.
void GroupController::OnFocus(bool focused) {
  if (focused)
    GetPriceMultilipe();
  else
    SaveSettings();
}

void GroupController::OnQuit() { SaveSettings(); }

// ---- prices and income ---------------------------------------------------------------------

double GroupController::GetCurrentPrice() const {
  const GameController* controller = Controller();
  const float global = controller ? controller->globalCostMultiliper : 1.0f;
  // The global multiplier changes only the growth with the level. The term is added afterwards, so
  // neither multiplier scales it.
  return ScaledByLevel(groupSettings->_baseCost, currentLevel, groupSettings->_costMultilipe * global) +
         _priceMultilipe.Value();
}

double GroupController::AutomaticIncome() const {
  return ScaledByLevel(groupSettings->_currency, currentLevel, groupSettings->_currencyMultilipe);
}

double GroupController::GetCurrentCurrency() const {
  const GroupHandler* current = GetCurrentGroupHandler();
  // An automatic line earns by its own level. The sum below is for hand-collected lines, whose
  // groups each yield by their own level.
  if (!current || current->autoCollect) return AutomaticIncome();
  double sum = 0.0;
  for (const auto& handle : _groups) {
    const GroupHandler* group = handle.Get();
    // Groups without a level are left out. Two groups yielding 10 with a multiplier of 2 and 5
    // with a multiplier of 1 give 25 a collection.
    if (group && group->currentLevel > 0) sum += group->GetCurrentCurrency() * group->collectingMultiliper;
  }
  // Before the first level no group contributes, so the base income is reported instead of 0.
  return sum > 0.0 ? sum : groupSettings->_currency;
}

float GroupController::GetCurrentCurrencyTimeUpdate() const {
  const GroupHandler* current = GetCurrentGroupHandler();
  if (!current || current->autoCollect) return 0.0f;
  float sum = 0.0f;
  int count = 0;
  for (const auto& handle : _groups) {
    const GroupHandler* group = handle.Get();
    if (group && group->currentLevel > 0) {
      sum += group->productionSpeed;
      ++count;
    }
  }
  // The plain average over the groups that have a level: 4 and 6 seconds give 5. With none the
  // result is 0, which also avoids dividing by zero.
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

int32_t GroupController::GetCurrentMaxLevel() const {
  int32_t m = maxLevel;
  // An endless line at or past its maximum gets a moving target: at level 60 with a maximum of 50
  // and _levelsBetween of 25 it is 85. This value is used only when neither group below has
  // another visible level.
  if (_isLevelInfinity && currentLevel >= maxLevel) m = currentLevel + groupSettings->_levelsBetween;
  // The current group is asked first, so its next visible change wins over that of the following
  // group.
  for (const GroupHandler* group : {GetCurrentGroupHandler(), GetNextGroupHandler()}) {
    if (!group) continue;
    if (const GroupLevel* next = group->GetNextGroupLevel()) return group->GetRealLevel() + next->neededLevel;
  }
  return m;
}

// ---- groups --------------------------------------------------------------------------------

GroupHandler* GroupController::GetCurrentGroupHandler() const {
  GroupHandler* last = nullptr;
  for (const auto& handle : _groups) {
    GroupHandler* group = handle.Get();
    if (!group) continue;
    if (!group->IsGroupFullUpdate()) return group;
    // Remembers the last live group, so a line whose groups are all full still has a current group
    // for its info and income. The result is null only when no group is alive.
    last = group;
  }
  return last;
}

GroupHandler* GroupController::GetNextGroupHandler() const {
  GroupHandler* last = nullptr;
  int notFull = 0;
  for (const auto& handle : _groups) {
    GroupHandler* group = handle.Get();
    if (!group) continue;
    last = group;
    // The first group with room is the current one, so the second is the next. With A full and B
    // and C open the result is C; with fewer than two open it falls back to the last live group,
    // which can be the current one.
    if (!group->IsGroupFullUpdate() && ++notFull == 2) return group;
  }
  return last;
}

GroupHandler* GroupController::FirstGroup() const {
  for (const auto& handle : _groups)
    if (GroupHandler* group = handle.Get()) return group;
  return nullptr;
}

bool GroupController::CanGetNextLevel(const GroupHandler* group, int32_t requirementsCount) const {
  if (!group) return false;
  return !group->IsGroupFullUpdate() && !group->isLevelLocked(group->currentLevel, requirementsCount);
}

bool GroupController::CanGetNextLevel(int32_t requirementsCount) const {
  return CanGetNextLevel(GetCurrentGroupHandler(), requirementsCount);
}

bool GroupController::CanGetLevel(int32_t level) const {
  const GroupHandler* group = GetCurrentGroupHandler();
  return group && !group->IsGroupFullUpdate() && !group->isLevelLocked(level, -1);
}

// The argument is a number of levels to add, not a target level: at level 45 of 50, 5 passes and 6
// doesn't. An endless line accepts any number.
bool GroupController::CanUpdateTo(int32_t level) const { return _isLevelInfinity || maxLevel >= level + currentLevel; }

bool GroupController::isLevelLocked(int32_t requirementsCount) const {
  const GroupHandler* group = GetCurrentGroupHandler();
  return group && group->isLevelLocked(group->currentLevel, requirementsCount);
}

std::string GroupController::LevelRequirements() const {
  const GroupHandler* group = GetCurrentGroupHandler();
  return group ? group->LevelRequirements(group->currentLevel) : std::string();
}

int32_t GroupController::GetGroupState() const {
  return UpgradeState(isLevelLocked(-1), currentLevel, maxLevel, _isLevelInfinity);
}

void GroupController::NoteLock() {
  // Acts only when the lock has opened and no term was taken yet, so repeated calls don't keep
  // raising the price.
  if (_priceMultilipe.OpenedWithoutTerm(isLevelLocked(-1))) UpdatePriceMultilipe();
}

void GroupController::BoundPriceTerm(double bestRate) {
  if (_priceMultilipe.Bound(Store(), _prefsKey + "priceMultilipe", kLineTermFactor * bestRate, kLineTermFactor * bestRate))
    SaveSettings();
}

GroupInfo GroupController::GetGroupInfo() const {
  if (const GroupHandler* group = GetCurrentGroupHandler()) return group->GetGroupInfo();
  return {groupSettings->_levelItemType, groupSettings->_icon, groupSettings->_name};
}

// ---- level changes -------------------------------------------------------------------------

void GroupController::AddIncomeIncrease() {
  const double income = AutomaticIncome();
  const double increase = income - _currency;
  _currency = income;
  // _currency holds what was last reported, so only the growth is added: from 5 to 7 reports 2.
  // Where the income equals the base that OnStart put there, the increase is 0 and the whole
  // income is reported.
  if (GameController* controller = Controller()) controller->UpdateCoinsPerSeccond(increase > 0.0 ? increase : income);
}

void GroupController::UpdateLevel(bool useCam, bool useZoom, int32_t addedLevel) {
  // Fetched once, before anything changes, so the group that is checked is also the one that
  // receives the level, even if this level fills it.
  GroupHandler* group = GetCurrentGroupHandler();
  // Only a step of one level is checked against locks and the maximum; a caller that adds more
  // levels has to have checked them itself.
  if (addedLevel == 1 && !CanGetNextLevel(-1)) return;
  // Raised first, because the income, the price and the term below are all worked out from the
  // line's level.
  currentLevel += addedLevel;
  if (group && group->autoCollect) AddIncomeIncrease();
  _price = std::trunc(ScaledByLevel(groupSettings->_baseCost, currentLevel, groupSettings->_costMultilipe));
  UpdatePriceMultilipe();
  if (group) group->UpdateLevel(useCam, useZoom, addedLevel);
  // Last, so the progress sums and the locks it looks at see both the line and its group at the
  // new level.
  if (GameController* controller = Controller()) controller->UpdateGameProgress();
}

void GroupController::UpdateAllLevels(bool useCam) {
  // One run at a time: a second would raise the same groups alongside the first.
  if (GetWorld().GetScheduler().IsRunning(_updateAllLevelsCoroutine)) return;
  _updateAllLevelsCoroutine = StartRoutine(UpdateAllLevelsRoutine(useCam));
}

engine::Routine GroupController::UpdateAllLevelsRoutine(bool useCam) {
  // Handles, not raw pointers: the routine waits between levels.
  const std::vector<engine::Handle<GroupHandler>> groups = _groups;
  for (const auto& handle : groups) {
    while (handle && CanGetNextLevel(handle.Get(), 1) && handle->currentLevel < handle->maxLevel) {
      co_await engine::Seconds(kAllLevelsStep);
      // The group can be destroyed during the wait, so the handle is resolved again before use.
      // The break leaves only this group; the routine goes on with the next one.
      GroupHandler* group = handle.Get();
      if (!group) break;
      ++currentLevel;
      if (group->autoCollect) AddIncomeIncrease();
      _price = std::trunc(ScaledByLevel(groupSettings->_baseCost, currentLevel, groupSettings->_costMultilipe));
      UpdatePriceMultilipe();
      // The steps of UpdateLevel are repeated here because that method raises the current group,
      // while this routine must raise the group it is walking.
      group->UpdateLevel(useCam, false, 1);
      if (GameController* controller = Controller()) controller->UpdateGameProgress();
    }
  }
}

// ---- persistence ---------------------------------------------------------------------------

void GroupController::LoadSettings() {
  GameController* controller = Controller();
  // Without a controller the saved level isn't read, and the line stays at the level it has.
  if (!controller) return;
  const std::string key = _prefsKey + "level";
  const int32_t saved = Store().GetInt(key, 0);
  const int32_t highest = _isLevelInfinity ? std::max(maxLevel, kEndlessLevelLimit) : maxLevel;
  // With a maximum of 50 a saved 70 loads as 50 and a saved -3 as 0. An endless line is held to
  // the larger of its maximum and kEndlessLevelLimit.
  currentLevel = std::clamp(saved, 0, highest);
  if (currentLevel != saved)
    engine::Log::Error(fmt::format("Saved \"{}\" of {} is outside 0..{}; loaded as {}", key, saved, highest, currentLevel));
  // The groups must hold their shares before the current group can be told.
  LoadCurrentLevel(0);
  const GroupHandler* current = GetCurrentGroupHandler();
  // A hand-collected line adds nothing to the income per second, so nothing is reported for it.
  if (currentLevel > 0 && (!current || current->autoCollect)) {
    // Remember what was added, so the next level adds only its increase.
    _currency = AutomaticIncome();
    controller->UpdateCoinsPerSeccond(_currency);
  }
}

void GroupController::SaveSettings() const {
  engine::PreferenceStore& store = Store();
  store.SetInt(_prefsKey + "level", currentLevel);
  UtilityHelper::SetDouble(store, _prefsKey + "priceMultilipe", _priceMultilipe.Value());
}

void GroupController::LoadCurrentLevel(int32_t subLevels) {
  if (subLevels > 0) {
    currentLevel += subLevels;
    SaveSettings();
  }
  // Each group in order takes up to its maximum; what is left (an endless line past its
  // maximum) goes to the first group, as purchases past the maximum do (the current group is
  // then the first), so a restart never moves levels past that group's locks.
  std::vector<int32_t> shares(_groups.size(), 0);
  // With two groups of maximum 10 and a level of 25, the first pass gives 10 and 10, and the 5
  // left over bring the first group to 15.
  int32_t remaining = std::max(currentLevel, 0);
  for (size_t i = 0; i < _groups.size(); ++i) {
    if (const GroupHandler* group = _groups[i].Get()) {
      shares[i] = std::clamp(remaining, 0, group->maxLevel);
      remaining -= shares[i];
    }
  }
  for (size_t i = 0; i < _groups.size() && remaining > 0; ++i) {
    if (_groups[i]) {
      shares[i] += remaining;
      remaining = 0;
    }
  }
  // Every live group is told its share, 0 included, and only after the surplus is placed, so each
  // is loaded once with its final level.
  for (size_t i = 0; i < _groups.size(); ++i)
    if (GroupHandler* group = _groups[i].Get()) group->LoadCurrentLevel(shares[i]);
}

void GroupController::GetPriceMultilipe() {
  const GameController* controller = Controller();
  if (!controller) return;
  _priceMultilipe.Load(Store(), _prefsKey + "priceMultilipe",
                       kLineTermFactor * controller->GetProductionCoinsPerSecond(true));
}

// Takes a new term from the present production rate, where GetPriceMultilipe loads the stored one.
// Without a controller the term stays as it is, but the level and term are still saved.
void GroupController::UpdatePriceMultilipe() {
  if (const GameController* controller = Controller())
    _priceMultilipe.Take(Store(), _prefsKey + "priceMultilipe",
                         kLineTermFactor * controller->GetProductionCoinsPerSecond(true));
  SaveSettings();
}

}  // namespace game
