// group_handler.cpp - a group's stages, locks and collection upgrades.
#include "game/core/group_handler.h"

#include "game/core/event_counters.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/group_controller.h"
#include "game/core/level_formulas.h"
#include "game/core/level_part_handler.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "game/core/upgrade_big_item_handler.h"
#include "game/core/short_scale_string.h"
#include "game/core/convert_big_number.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/slider.h"
#include "game/services/localization/localization_manager.h"

namespace game {

namespace {
// LevelUpRoutine waits this long after it has already raised currentLevel, so the new level counts
// at once and only the visuals lag behind.
constexpr double kLevelUpWait = 0.75;     // seconds between a purchase and the stage appearing
constexpr double kEffectLifetime = 2.0;   // seconds an effect stays before it goes back
}  // namespace

// ---- loading -------------------------------------------------------------------------------

void GroupHandler::Load(engine::Fields& f) {
  // Optional fields pass the member itself as the fallback, so a field left out of the scene data
  // keeps the default given in the class.
  _prefsKey = f.String("_prefsKey");
  maxLevel = f.Int("maxLevel", maxLevel);
  _useInTutorial = f.Bool("_useInTutorial", _useInTutorial);
  autoCollect = f.Bool("autoCollect", autoCollect);
  collectingMultiliper = f.Int("collectingMultiliper", collectingMultiliper);
  autoCollectingPrice = f.Int("autoCollectingPrice", autoCollectingPrice);
  autoCollectingSpeedPrice = f.Double("autoCollectingSpeedPrice", autoCollectingSpeedPrice);
  productionSpeed = f.Float("productionSpeed", productionSpeed);
  collectionSpeedMaxLevel = f.Int("collectionSpeedMaxLevel", collectionSpeedMaxLevel);
  _useZoom = f.Bool("_useZoom", _useZoom);
  _targetPositionOffset = f.Vec3("_targetPositionOffset", _targetPositionOffset);
  _targetSimplePositionOffset = f.Vec3("_targetSimplePositionOffset", _targetSimplePositionOffset);
  _productionBarPrefab = f.String("_productionBarPrefab");
  f.Ref("_forNonAutoColectingPoint", _forNonAutoColectingPoint);
  _levelEffectPrefab = f.String("_levelEffectPrefab");
  _levelEffectScaleMulltilipe = f.Float("_levelEffectScaleMulltilipe", _levelEffectScaleMulltilipe);
  _levelUpEffectPrefab = f.String("_levelUpEffectPrefab");
  _levelUpEffectScaleMulltilipe = f.Float("_levelUpEffectScaleMulltilipe", _levelUpEffectScaleMulltilipe);
  // The saved speed level and the automatic collection flag are both stored under keys that start
  // with this prefix, so two groups sharing one would overwrite each other's progress.
  if (_prefsKey.empty()) f.Fail("_prefsKey", "every group needs a unique key prefix");
  if (maxLevel < 0) f.Fail("maxLevel", "a group's maximum level can't be negative");

  // The handles inside the records are filled in once every object exists, so the lists get
  // their final size before any reference is registered.
  std::vector<engine::Fields> stages = f.Records("groupLevels");
  groupLevels.assign(stages.size(), GroupLevel());
  for (size_t i = 0; i < stages.size(); ++i) {
    GroupLevel& stage = groupLevels[i];
    stage.isNewLevel = stages[i].Bool("isNewLevel", stage.isNewLevel);
    stage.forAllLevels = stages[i].Bool("forAllLevels", stage.forAllLevels);
    stage.neededLevel = stages[i].Int("neededLevel", stage.neededLevel);
    stage.icon = stages[i].String("icon", stage.icon);
    stage.name = stages[i].String("name", stage.name);
    stages[i].RefList("levelObjects", stage.levelObjects);
  }
  std::vector<engine::Fields> locks = f.Records("groupRequirements");
  groupRequirements.assign(locks.size(), GroupRequirement());
  for (size_t i = 0; i < locks.size(); ++i) {
    GroupRequirement& lock = groupRequirements[i];
    locks[i].Ref("levelPartHandler", lock.levelPartHandler);
    locks[i].Ref("groupHandler", lock.groupHandler);
    lock.requiredLevel = locks[i].Int("requiredLevel", lock.requiredLevel);
    lock.levelUnlock = locks[i].Int("levelUnlock", lock.levelUnlock);
    // isLevelLocked counts a requirement with neither a living group nor a living part as unmet,
    // so a record naming neither would keep the group locked for as long as it applies. It is
    // rejected here instead.
    if (!locks[i].Has("levelPartHandler") && !locks[i].Has("groupHandler"))
      locks[i].Fail("groupHandler", "a requirement names a group or a level part");
  }
  f.Ref("gameController", gameController);
  f.Ref("groupController", groupController);
}

// The authored cycle time has to be kept before anything shortens productionSpeed.
// CollectionCycleTime starts from this copy every time, so repeated loads and purchases don't
// shorten an already shortened time.
void GroupHandler::OnCreate() {
  _defaultProductionSpeed = productionSpeed;
  LoadSavedKeys();
}

void GroupHandler::OnFocus(bool focused) {
  if (!focused) SaveSettings();
}

void GroupHandler::OnQuit() { SaveSettings(); }

// The authored controller wins and the scene-wide instance is the fallback. The result can still
// be null, so callers check it before use.
GameController* GroupHandler::Controller() const {
  if (GameController* controller = gameController.Get()) return controller;
  return GameController::Instance();
}

// The location suffix keeps the speed level separate for each location. Without a controller the
// key is built for location index 1, and AutoCollectKey does the same, so both keys point at the
// same location.
std::string GroupHandler::SpeedLevelKey() const {
  const GameController* controller = Controller();
  return _prefsKey + "collectionSpeedLevel" + LocationSuffix(controller ? controller->currentLevelIndex : 1);
}

std::string GroupHandler::AutoCollectKey() const {
  const GameController* controller = Controller();
  return _prefsKey + "autoCollect" + LocationSuffix(controller ? controller->currentLevelIndex : 1);
}

void GroupHandler::LoadSavedKeys() {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const std::string key = SpeedLevelKey();
  const int32_t saved = store.GetInt(key, 0);
  // A negative authored maximum becomes 0, which keeps the bounds of the clamp in order. With a
  // maximum of 10, a saved 12 is loaded as 10 and logged. Only the value in memory changes here;
  // the store gets the bounded value at the next SaveSettings.
  const int32_t highest = std::max(collectionSpeedMaxLevel, 0);
  collectionSpeedLevel = std::clamp(saved, 0, highest);
  if (collectionSpeedLevel != saved)
    engine::Log::Error(fmt::format("Saved \"{}\" of {} is outside 0..{}; loaded as {}", key, saved, highest,
                                   collectionSpeedLevel));
  autoAutoCollect = UtilityHelper::GetBool(store, AutoCollectKey(), false);
}

// Writes only the speed level and the automatic collection flag. The group's own level is not
// saved here: the line stores one level and hands each group its share through LoadCurrentLevel.
void GroupHandler::SaveSettings() const {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  store.SetInt(SpeedLevelKey(), collectionSpeedLevel);
  UtilityHelper::SetBool(store, AutoCollectKey(), autoAutoCollect);
}

// ---- income and prices ---------------------------------------------------------------------

const GroupSettings* GroupHandler::LineSettings() const {
  const GroupController* line = groupController.Get();
  return line ? line->groupSettings.get() : nullptr;
}

LevelItemType GroupHandler::Kind() const {
  const GroupSettings* settings = LineSettings();
  return settings ? settings->_levelItemType : LevelItemType::None;
}

// Uses the line's income settings with this group's own level, not the line's level, so each group
// earns according to its own share of the levels.
double GroupHandler::GetCurrentCurrency() const {
  const GroupSettings* settings = LineSettings();
  if (!settings) return 0.0;
  return ScaledByLevel(settings->_currency, currentLevel, settings->_currencyMultilipe);
}

double GroupHandler::GetCurrentCurrencyTake() const { return GetCurrentCurrency() * collectingMultiliper; }

// Prices the next speed level. The group's own price scales with the speed level being bought, the
// line's additive term with a level ten higher: at speed level 0 the two use 1 and 11. Without a
// line the additive part is 0. The value depends on collectionSpeedLevel, so a purchase has to
// read it before raising the level.
double GroupHandler::GetCollectionSpeedPrice() const {
  const GroupSettings* settings = LineSettings();
  const GroupController* line = groupController.Get();
  const float exponent = settings ? settings->_costMultilipe : 1.0f;
  const double additive = line ? line->PriceMultilipe() : 0.0;
  return autoCollectingSpeedPrice * LevelPower(collectionSpeedLevel + 1, exponent) +
         additive * LevelPower(collectionSpeedLevel + 11, exponent);
}

namespace {
// d - d/2 * fraction, kept within [d/2, d].
float ShortenedCycle(float d, float fraction) {
  const float time = d - (d / 2.0f) * fraction;
  // The inner min and max keep the clamp bounds in order even for a negative time, where d/2 is
  // greater than d; std::clamp is undefined when its lower bound exceeds the upper one.
  return std::clamp(time, std::min(d / 2.0f, d), std::max(d / 2.0f, d));
}
}  // namespace

float GroupHandler::CollectionCycleTime(int32_t level) const {
  // One formula for the purchase, the big row's preview and a restart, so the time a player
  // bought is the time they keep: each of the collectionSpeedMaxLevel levels takes off an
  // equal share of half the authored time.
  const float d = _defaultProductionSpeed;
  // With no speed levels authored the time stays as it is, which also avoids dividing by zero. For
  // an authored time of 4 s and 10 levels, level 5 gives 4 - 2 * 0.5 = 3 s and level 10 gives 2 s,
  // the shortest possible.
  if (collectionSpeedMaxLevel <= 0) return d;
  return ShortenedCycle(d, static_cast<float>(level) / static_cast<float>(collectionSpeedMaxLevel));
}

// ---- stages --------------------------------------------------------------------------------

const GroupLevel* GroupHandler::GetCurrentGroupLevel() const {
  if (groupLevels.empty()) return nullptr;
  const size_t index = static_cast<size_t>(std::max(0, _currentVisualLevel));
  return index < groupLevels.size() ? &groupLevels[index] : &groupLevels.back();
}

const GroupLevel* GroupHandler::GetNextGroupLevel() const {
  // The addition is done before the cast, so a visual level of -1 (no stage reached) gives index
  // 0, the first stage.
  const size_t next = static_cast<size_t>(_currentVisualLevel + 1);
  return next < groupLevels.size() ? &groupLevels[next] : nullptr;
}

bool GroupHandler::CanGetNextGroupLevel() const {
  const GroupLevel* next = GetNextGroupLevel();
  return next && currentLevel >= next->neededLevel;
}

// ---- the line's view -----------------------------------------------------------------------

bool GroupHandler::IsGroupFullUpdate() const {
  const GroupController* line = groupController.Get();
  if (!line) return currentLevel >= maxLevel;
  // Below the line's maximum a group is full once it reaches its own maximum, which is how
  // purchases move on from one group to the next. At the line's maximum the answer depends only on
  // whether the line is endless, and is the same for every group in it.
  if (line->currentLevel < line->maxLevel) return currentLevel >= maxLevel;
  // At or past the line's maximum an endless line's groups all take more, so purchases go to
  // its first group, where the load puts the surplus too (GroupController::LoadCurrentLevel).
  return !line->_isLevelInfinity;
}

// Here level is the number of levels to add, not a target. A group with maximum 10 at level 8
// accepts 2 more but not 3; a group of an endless line accepts any number.
bool GroupHandler::CanUpdateTo(int32_t level) const {
  const GroupController* line = groupController.Get();
  if (line && line->_isLevelInfinity) return true;
  return maxLevel >= level + currentLevel;
}

// Tells whether an unmet requirement stops the group at the given level. A negative
// requirementsCount checks the whole list, otherwise only that many from the front; 0 means
// nothing can lock it. A requirement is met when either its group or its part has reached
// requiredLevel.
bool GroupHandler::isLevelLocked(int32_t level, int32_t requirementsCount) const {
  const int32_t available = static_cast<int32_t>(groupRequirements.size());
  int32_t count = requirementsCount < 0 ? available : std::min(requirementsCount, available);
  if (count <= 0) return false;
  bool hasMarker = false;
  int32_t marker = 0;
  for (int32_t i = 0; i < count; ++i) {
    const GroupRequirement& lock = groupRequirements[static_cast<size_t>(i)];
    // A requirement applies while the level is not above its levelUnlock. Once one is met, those
    // with a higher levelUnlock are left for later. With unlocks 10, 10 and 25 at level 5, both
    // tens are checked and 25 is skipped; at level 11 the tens no longer apply and 25 is checked.
    // This needs the list in ascending order of levelUnlock.
    if (lock.levelUnlock < level) continue;
    if (hasMarker && marker < lock.levelUnlock) continue;
    const GroupHandler* group = lock.groupHandler.Get();
    const LevelPartHandler* part = lock.levelPartHandler.Get();
    const bool met = (group && group->currentLevel >= lock.requiredLevel) ||
                     (part && part->currentLevel >= lock.requiredLevel);
    if (!met) return true;
    hasMarker = true;
    marker = lock.levelUnlock;
  }
  return false;
}

// Builds the text for the player, one line per unmet requirement joined with "<br>", and returns
// an empty string when there is nothing to report. Unlike isLevelLocked it doesn't stop at the
// first unmet one.
std::string GroupHandler::LevelRequirements(int32_t level) const {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  std::string result;
  bool hasMarker = false;
  int32_t marker = 0;
  for (const GroupRequirement& lock : groupRequirements) {
    if (lock.levelUnlock < level) continue;
    if (hasMarker && marker < lock.levelUnlock) continue;
    const GroupHandler* group = lock.groupHandler.Get();
    const LevelPartHandler* part = lock.levelPartHandler.Get();
    std::string line;
    if (group && group->currentLevel < lock.requiredLevel) {
      const GroupSettings* settings = group->LineSettings();
      // Players see the level of the whole line, so the maxima of the groups before the required
      // one are added. If those are 10 and 15 and the requirement is level 5, the text shows 30. A
      // level part has no such offset and shows its required level directly.
      line = fmt::format("{} {} {}", texts.Localize(settings ? settings->_name : std::string()),
                         texts.Localize(GameTexts::MainLvL), group->GetRealLevel() + lock.requiredLevel);
    } else if (part && part->currentLevel < lock.requiredLevel) {
      const GroupSettings* settings = part->groupSettings.get();
      line = fmt::format("{} {} {}", texts.Localize(settings ? settings->_name : std::string()),
                         texts.Localize(GameTexts::MainLvL), lock.requiredLevel);
    }
    if (!line.empty()) {
      if (!result.empty()) result += "<br>";
      result += line;
      hasMarker = true;
      marker = lock.requiredLevel;
    } else if (group || part) {
      hasMarker = true;
      marker = lock.levelUnlock;
    }
  }
  return result;
}

// Sums the maxima of the groups ahead of this one in the line, which is the line level at which
// this group starts to fill. For maxima 10, 15 and 20 the third group gets 25. Groups that no
// longer exist add nothing.
int32_t GroupHandler::GetRealLevel() const {
  const GroupController* line = groupController.Get();
  if (!line) return 0;
  int32_t sum = 0;
  for (const auto& handle : line->_groups) {
    const GroupHandler* group = handle.Get();
    if (group == this) break;
    if (group) sum += group->maxLevel;
  }
  return sum;
}

GroupInfo GroupHandler::GetGroupInfo() const {
  GroupInfo info;
  const GroupSettings* settings = LineSettings();
  if (settings) {
    info.levelItemType = settings->_levelItemType;
    info.icon = settings->_icon;
    info.name = settings->_name;
  }
  // The current stage's icon and name replace those of the line, so the line's are shown only for
  // a group without stages.
  if (const GroupLevel* stage = GetCurrentGroupLevel()) {
    info.icon = stage->icon;
    info.name = stage->name;
  }
  return info;
}

// ---- level changes -------------------------------------------------------------------------

void GroupHandler::LoadCurrentLevel(int32_t level) {
  currentLevel = level;
  _isNewLevel = false;
  // Walks from the highest stage down. Reached stages are shown until one marked isNewLevel has
  // been shown; lower ones are then hidden, except forAllLevels stages, which are left as they
  // are. With stages at 1, 10 (isNewLevel) and 25, level 12 hides 25, shows 10 and hides 1.
  for (size_t i = groupLevels.size(); i-- > 0;) {
    GroupLevel& stage = groupLevels[i];
    if (level <= 0 || stage.neededLevel > level) {
      stage.SetVisible(false);
      continue;
    }
    if (!_isNewLevel) {
      _isNewLevel = stage.isNewLevel;
      stage.SetVisible(true);
      // The walk goes downwards, so the first reached stage has the highest index and the lower
      // ones can't replace it. The visual level is only ever raised here, never lowered.
      if (static_cast<int32_t>(i) > _currentVisualLevel) _currentVisualLevel = static_cast<int32_t>(i);
    } else if (!stage.forAllLevels) {
      stage.SetVisible(false);
    }
  }

  // Repair a save from before a level part became a group's first requirement: the part gets
  // the levels the group already assumes.
  if (level > 0 && !groupRequirements.empty()) {
    const GroupRequirement& first = groupRequirements.front();
    if (LevelPartHandler* part = first.levelPartHandler.Get(); part && part->currentLevel < first.requiredLevel) {
      engine::Log::Error(fmt::format("{} {} {}", Object().Name(), part->currentLevel, first.requiredLevel));
      // Only the shortfall is added: a part at level 2 with a required level of 5 gets 3 levels.
      // Just the first requirement is repaired this way.
      part->UpdateLevel(false, false, first.requiredLevel - part->currentLevel, false);
    }
  }

  // Needs the speed level that OnCreate read from the store, and must come before the production
  // bar is made for this group.
  productionSpeed = CollectionCycleTime(collectionSpeedLevel);
  // Every hand-collected group with a level has its bar, stages or not: the bar is what pays.
  if (!autoCollect && level > 0)
    if (ProductionBars* bars = FindFeature<ProductionBars>(GetWorld())) bars->InstantiateUIInfo(*this);
}

void GroupHandler::UpdateLevel(bool useCam, bool useZoom, int32_t addedLevel) {
  StartRoutine(LevelUpRoutine(useCam, useZoom, addedLevel));
}

engine::Routine GroupHandler::LevelUpRoutine(bool useCam, bool useZoom, int32_t addedLevel) {
  // The level is raised before the stage check, because CanGetNextGroupLevel compares currentLevel
  // with the next stage's neededLevel.
  currentLevel += addedLevel;
  bool newStage = false;
  if (CanGetNextGroupLevel()) {
    ++_currentVisualLevel;
    const GroupLevel& reached = groupLevels[static_cast<size_t>(_currentVisualLevel)];
    // A stage marked isNewLevel replaces the earlier ones: they disappear right away, while the
    // new stage itself appears only after the wait. Stages marked forAllLevels stay throughout.
    if (reached.isNewLevel) {
      for (const GroupLevel& stage : groupLevels)
        if (!stage.forAllLevels) stage.SetVisible(false);
    }
    newStage = true;
  }
  // The stage this level-up reached, not whatever is current once the wait is over (a quick
  // second purchase may have moved on by then).
  const int32_t stageIndex = std::max(0, _currentVisualLevel);
  // An ordinary level-up without zoom leaves the camera where it is. It moves for a new stage or
  // when zoom is asked for, and it zooms only if the group's own _useZoom allows it too.
  if (useCam && (useZoom || newStage) && static_cast<size_t>(stageIndex) < groupLevels.size())
    if (const engine::SceneObject* anchor = groupLevels[static_cast<size_t>(stageIndex)].Anchor())
      if (CameraFocus* camera = FindFeature<CameraFocus>(GetWorld())) {
        const bool zoom = useZoom && _useZoom;
        camera->FocusOn(anchor->Position(), zoom ? _targetPositionOffset : _targetSimplePositionOffset, zoom);
      }

  co_await engine::Seconds(kLevelUpWait);

  // The index is checked because a group without stages still has stageIndex 0. The stage is then
  // null: nothing is shown and no effect is spawned, but the bar and the save below still happen.
  const GroupLevel* stage =
      static_cast<size_t>(stageIndex) < groupLevels.size() ? &groupLevels[static_cast<size_t>(stageIndex)] : nullptr;
  // A new stage plays the stage effect and any other level-up the smaller-scoped level effect,
  // never both. Without useCam the stage still appears but no effect plays.
  if (newStage && stage) {
    stage->SetVisible(true);
    if (useCam) {
      if (_levelEffectPrefab.empty())
        engine::Log::Info(fmt::format("{}: don't have a first level effect!", Object().Name()));
      else
        SpawnEffect(*stage, _levelEffectPrefab, _levelEffectScaleMulltilipe);
    }
  } else if (useCam) {
    if (_levelUpEffectPrefab.empty())
      engine::Log::Info(fmt::format("{}: don't have an effect on level update!", Object().Name()));
    else if (stage)
      SpawnEffect(*stage, _levelUpEffectPrefab, _levelUpEffectScaleMulltilipe);
  }
  // The first level of a hand-collected group makes its bar; later ones refresh its payout.
  if (!autoCollect && currentLevel > 0)
    if (ProductionBars* bars = FindFeature<ProductionBars>(GetWorld())) bars->InstantiateUIInfo(*this);
  SaveSettings();
}

// Places the effect under the stage's anchor, turned 90 degrees about the x axis, and does nothing
// when the stage has no anchor.
void GroupHandler::SpawnEffect(const GroupLevel& stage, const std::string& templateName, float scale) const {
  engine::SceneObject* anchor = stage.Anchor();
  if (!anchor) return;
  engine::World& world = GetWorld();
  const glm::quat rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
  engine::SceneObject* effect = nullptr;
  engine::ObjectPool* pool = world.FindService<engine::ObjectPool>();
  if (pool) {
    effect = pool->Spawn(templateName, anchor, anchor->Position(), rotation);
  } else {
    effect = engine::Instantiate(world, templateName, anchor, anchor->Position(), rotation);
  }
  if (!effect) return;
  effect->SetLocalScale(effect->LocalScale() * scale);
  // The effect has to go back the way it came: a pooled one is returned to the pool, an
  // instantiated one is destroyed.
  if (pool)
    pool->Despawn(effect, kEffectLifetime);
  else
    world.Destroy(effect, kEffectLifetime);
}

// ---- collection upgrades -------------------------------------------------------------------

void GroupHandler::UpdateCollectionSpeed() {
  GameController* controller = Controller();
  if (!controller) return;
  const double price = GetCollectionSpeedPrice();
  const bool allowed = currentLevel > 0 && collectionSpeedLevel < collectionSpeedMaxLevel && controller->CanUseCoins(price);
  TutorialSteps* tutorial = _useInTutorial ? FindFeature<TutorialSteps>(GetWorld()) : nullptr;
  // A tutorial step lets the purchase through whatever it costs, taking at most what is held.
  // The speed level stays within its maximum even then.
  const bool guided = tutorial && collectionSpeedLevel < collectionSpeedMaxLevel && tutorial->TakesCollectionSpeed(*this);
  if (!allowed && !guided) return;
  // A guided purchase takes the smaller of the price and the coins held, so with a price of 500
  // and 120 coins it takes 120 and leaves none. Otherwise allowed has already established that the
  // full price can be paid.
  controller->UpdateCoins(-(guided ? std::min(price, controller->playerCoins()) : price), true);
  EventCounters::Of(GetWorld()).Add("collectionUpgrades");
  ++collectionSpeedLevel;
  productionSpeed = CollectionCycleTime(collectionSpeedLevel);
  SaveSettings();
  UpdateUI();
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
}

void GroupHandler::UpdateCollectionType() {
  GameController* controller = Controller();
  if (!controller) return;
  // The check of autoAutoCollect keeps a second press from charging diamonds again for an upgrade
  // that is already bought.
  if (currentLevel <= 0 || autoAutoCollect || !controller->CanUseDiamonds(autoCollectingPrice)) return;
  controller->UpdateDiamonds(-autoCollectingPrice);
  autoAutoCollect = true;
  // The first collection at once, without flying coins; from then on the bar collects by itself.
  if (ProductionBars* bars = FindFeature<ProductionBars>(GetWorld())) bars->TakeReward(*this, false);
  SaveSettings();
  UpdateUI();
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
}

// ---- the big row ---------------------------------------------------------------------------

namespace {
// Opacity of a big row whose group has no level yet.
constexpr float kLockedRowAlpha = 0.6f;
}  // namespace

UpgradeBigItemHandler* GroupHandler::BigItem() const { return _upgradeBigItemHandler.Get(); }

void GroupHandler::CameraFoucus() {
  const int32_t stageIndex = std::max(0, _currentVisualLevel);
  if (static_cast<size_t>(stageIndex) >= groupLevels.size()) return;
  if (const engine::SceneObject* anchor = groupLevels[static_cast<size_t>(stageIndex)].Anchor())
    if (CameraFocus* camera = FindFeature<CameraFocus>(GetWorld()))
      camera->FocusOn(anchor->Position(), _targetSimplePositionOffset, false);
}

void GroupHandler::InstantateUpgradeBigItemHandler() {
  // Groups that collect automatically have no big row, and an existing row is kept. The second
  // check also prevents another language subscription from being added for the same row.
  if (autoCollect || _upgradeBigItemHandler) return;
  GameController* controller = Controller();
  GameUIOperations* ui = controller ? controller->UI() : nullptr;
  UpgradeBigItemHandler* row = ui ? ui->InstantateNewUpgradeBigItem() : nullptr;
  if (!row) return;
  row->FindControls();
  _upgradeBigItemHandler = row->HandleAs<UpgradeBigItemHandler>();
  row->groupHandler = HandleAs<GroupHandler>();
  const GroupInfo info = GetGroupInfo();
  if (engine::Image* image = row->icon.Get()) image->SetSprite(info.icon);
  if (engine::Label* label = row->title.Get()) label->SetText(LocalizationManager::Of(GetWorld()).Localize(info.name));
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    // UpdateUI doesn't write the title, so it is set here directly. The other texts are only
    // marked as out of date and are rebuilt at the next UpdateUI call.
    _bigRowShown.dirty = true;
    if (UpgradeBigItemHandler* big = BigItem())
      if (engine::Label* label = big->title.Get())
        label->SetText(LocalizationManager::Of(GetWorld()).Localize(GetGroupInfo().name));
  });
  _bigRowShown.dirty = true;
  UpdateUI();
}

void GroupHandler::UpdateUI() {
  UpgradeBigItemHandler* row = BigItem();
  if (!row) return;
  const double price = GetCollectionSpeedPrice();
  BigRowShown& shown = _bigRowShown;
  // Skips rebuilding the texts when none of the values they depend on have changed. The price is
  // part of the comparison because the line's additive term can change it while both levels stay
  // the same. Anything new drawn below from another value must be compared here too or set dirty.
  if (!shown.dirty && shown.currentLevel == currentLevel && shown.speedLevel == collectionSpeedLevel &&
      shown.price == price && shown.autoCollect == autoAutoCollect)
    return;
  shown = {currentLevel, collectionSpeedLevel, price, autoAutoCollect, false};

  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const bool hasLevel = currentLevel > 0;
  if (engine::Slider* slider = row->levelSlider.Get()) slider->Object().SetActive(hasLevel);
  if (engine::Label* level = row->levelText.Get()) level->Object().SetActive(hasLevel);
  if (engine::OpacityGroup* group = row->canvasGroup.Get()) group->SetAlpha(hasLevel ? 1.0f : kLockedRowAlpha);

  const std::string sec = texts.Localize(GameTexts::MainSec);
  // A group with no speed levels authored counts as being at the maximum from the start, so its
  // row shows the maximum text in place of a price.
  const bool atMax = collectionSpeedLevel >= collectionSpeedMaxLevel;
  std::string& text = _bigRowText;
  if (!hasLevel) {
    // A row without a level has no cycle time worth showing, so it lists what still has to be
    // reached before the group opens.
    text = LevelRequirements(0);
  } else {
    // The text is copied out before _bigRowNumber is used again for the next level's time and for
    // the price.
    text.assign(ConvertBigNumberToString(_bigRowNumber, productionSpeed));
    text += ' ';
    text += sec;
    if (!atMax) {
      const float next = CollectionCycleTime(std::min(collectionSpeedLevel + 1, collectionSpeedMaxLevel));
      text += " (";
      text += texts.Localize("Main.UpLevel");
      text += ' ';
      text += ConvertBigNumberToString(_bigRowNumber, next);
      text += ' ';
      text += sec;
      text += ')';
    }
    if (engine::Slider* slider = row->levelSlider.Get()) {
      slider->SetRange(0.0f, static_cast<float>(collectionSpeedMaxLevel));
      slider->SetValueWithoutNotify(static_cast<float>(collectionSpeedLevel));
    }
    if (engine::Label* level = row->levelText.Get())
      level->SetText(texts.Localize(GameTexts::MainLvL) + " " + std::to_string(collectionSpeedLevel));
  }
  if (engine::Label* desc = row->descText.Get()) desc->SetText(text);

  if (engine::SceneObject* priceIcon = row->priceIcon.Get()) priceIcon->SetActive(!atMax);
  if (engine::Label* cost = row->costText.Get()) {
    if (!atMax) cost->SetText(ShortScaleString::parseDouble(_bigRowNumber, price, 2, 1000, true));
    else cost->SetText(texts.Localize(GameTexts::MainMAX));
  }
  if (engine::Label* second = row->secondCostText.Get()) second->SetText(std::to_string(autoCollectingPrice));
  if (engine::Button* button = row->autoCollectButton.Get()) button->Object().SetActive(!autoAutoCollect);
  if (engine::SceneObject* bought = row->buyedIcon.Get()) bought->SetActive(autoAutoCollect);
}

void GroupHandler::UpdateUIState() {
  UpgradeBigItemHandler* row = BigItem();
  if (autoCollect || !row) return;
  const GameController* controller = Controller();
  const bool hasLevel = currentLevel > 0;
  TutorialSteps* tutorial = _useInTutorial ? FindFeature<TutorialSteps>(GetWorld()) : nullptr;
  const bool guided = tutorial && tutorial->OnTutorialGroup(*this);
  const bool canPaySpeed = guided || (controller && controller->CanUseCoins(GetCollectionSpeedPrice()));
  // Both button calls pass the opposite of "can buy", so true means the purchase is not available.
  // They run on every call, ahead of the comparison in UpdateUI, because coins and diamonds change
  // without changing any value compared there.
  row->UpdateBuyButton(!(hasLevel && collectionSpeedLevel < collectionSpeedMaxLevel && canPaySpeed));
  const bool canPayAuto = controller && controller->CanUseDiamonds(autoCollectingPrice);
  row->UpdateAutoCollectButton(!(hasLevel && !autoAutoCollect && canPayAuto));
  UpdateUI();
}

}  // namespace game
