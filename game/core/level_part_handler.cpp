// level_part_handler.cpp - a level part's price, income, lock, saved level and level-up.
#include "game/core/level_part_handler.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_formulas.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {

namespace {
constexpr double kLevelUpWait = 0.75;      // seconds before the land appears
constexpr double kPartTermFactor = 240.0;  // additive term after a level-up: 4 minutes of best income
constexpr double kStartTermFactor = 3.0;   // additive term at a start without a saved one
constexpr std::string_view kTutorialPartName = "High Cliff";  // the part a tutorial step points at
constexpr double kTutorialCheckEvery = 3.0;  // seconds between the tutorial's looks at it

// The design event sent when a part opens, by the part's name; empty for parts without one.
std::string_view OpeningEvent(std::string_view partName) {
  if (partName == "High Cliff") return "part2";
  if (partName == "Forest Coast") return "part3";
  return {};
}

// Allows purchases again when the level-up routine ends, however it ends: finished, ended
// early, or stopped with its owner (a destroyed or deactivated part must not block buying).
struct PurchaseGate {
  // Held as a handle because the gate can outlive the controller during a routine's waits; the
  // destructor looks it up again and does nothing if it is gone.
  engine::Handle<GameController> controller;
  ~PurchaseGate() {
    if (GameController* c = controller.Get()) c->canUpdate = true;
  }
};
}  // namespace

void LevelPartHandler::Load(engine::Fields& f) {
  groupSettings = LoadGroupSettingsField(f, GetWorld());
  _prefsKey = f.String("_prefsKey");
  _globalCostMultiliper = f.Float("_globalCostMultiliper", _globalCostMultiliper);
  maxLevel = f.Int("maxLevel", maxLevel);
  changeCamBounds = f.Bool("changeCamBounds", changeCamBounds);
  horizontalBounds = f.Vec2("horizontalBounds", horizontalBounds);
  verticalBounds = f.Vec2("verticalBounds", verticalBounds);
  _targetPositionOffset = f.Vec3("_targetPositionOffset", _targetPositionOffset);
  _targetSimplePositionOffset = f.Vec3("_targetSimplePositionOffset", _targetSimplePositionOffset);
  f.Ref("levelPart", levelPart);
  f.Ref("levelPartForScale", levelPartForScale);
  f.Ref("cameraTargetTransform", cameraTargetTransform);
  f.Ref("gameController", gameController);
  f.Ref("_groupHandler", _groupHandler);
  f.Ref("touchCamera", touchCamera);
  // The prefix is the only thing that separates one part's keys from another's: two parts with an
  // empty prefix would both save under plain "level".
  if (_prefsKey.empty()) f.Fail("_prefsKey", "every level part needs a unique key prefix");
  // LoadSettings clamps to 0..maxLevel, and std::clamp is undefined when the upper bound is below
  // the lower one.
  if (maxLevel < 0) f.Fail("maxLevel", "a level part's maximum level can't be negative");
}

// The authored reference wins over the shared instance. The result can still be null, so callers
// check it.
GameController* LevelPartHandler::Controller() const {
  if (GameController* controller = gameController.Get()) return controller;
  return GameController::Instance();
}

engine::PreferenceStore& LevelPartHandler::Store() const { return UtilityHelper::SaveStore(GetWorld()); }

std::string LevelPartHandler::LevelKey() const { return _prefsKey + "level"; }
// The spelling is part of the saved data; a changed key would no longer find terms that players
// already have.
std::string LevelPartHandler::PriceKey() const { return _prefsKey + "priceMultilipe"; }

void LevelPartHandler::OnCreate() {
  // The price and income methods dereference groupSettings unchecked, so it has to exist before
  // LoadSettings runs. LoadSettings then comes before the other two: it adds this part's income to
  // the controller before the start term is worked out from the income rate, and it sets the level
  // that LoadCurrentLevel shows.
  if (!groupSettings) groupSettings = std::make_shared<GroupSettings>();
  LoadSettings();
  GetPriceMultilipe();
  LoadCurrentLevel();
  // The tutorial points at this part once the player can buy it.
  if (Object().Name() == kTutorialPartName)
    InvokeRepeating(kTutorialCheckEvery, kTutorialCheckEvery, [this] {
      if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->CheckInTutorial(*this);
    });
}

void LevelPartHandler::OnFocus(bool focused) {
  if (!focused) SaveLevel();
}

void LevelPartHandler::OnQuit() { SaveLevel(); }

// ---- prices, income, locks -----------------------------------------------------------------

double LevelPartHandler::GetCurrentPrice() const {
  // With a base cost of 100 and an exponent of 1.1, level 2 costs 100 * 2.143547 = about 214.35
  // plus the term; level 0 costs 100 plus the term.
  return ScaledByLevel(groupSettings->_baseCost, currentLevel, groupSettings->_costMultilipe) +
         _priceMultilipe.Value();
}

float LevelPartHandler::GetCurrentCurrency() const {
  // At level 0 the power is 0, so the plain _currency is returned. Level 1 gives the same number
  // because 1^x = 1, so an unbought part already reports what its first level will earn.
  const float rate = groupSettings->_currency * LevelPower(currentLevel, groupSettings->_currencyMultilipe);
  return rate > 0.0f ? rate : groupSettings->_currency;
}

bool LevelPartHandler::isLevelLocked() const {
  const GroupHandler* group = _groupHandler.Get();
  // A part without a group is never locked.
  return group && group->isLevelLocked(0, -1);
}

bool LevelPartHandler::CanGetNextLevel() const { return currentLevel < maxLevel && !isLevelLocked(); }

std::string LevelPartHandler::LevelRequirements() const {
  const GroupHandler* group = _groupHandler.Get();
  return group ? group->LevelRequirements(0) : std::string();
}

int32_t LevelPartHandler::GetGroupState() const {
  return UpgradeState(isLevelLocked(), currentLevel, maxLevel, /*endless=*/false);
}

void LevelPartHandler::NoteLock() {
  // The lock state is handed over on each call so that the term can notice the change from locked
  // to open.
  if (_priceMultilipe.OpenedWithoutTerm(isLevelLocked())) UpdatePriceMultilipe();
}

void LevelPartHandler::BoundPriceTerm(double bestRate) {
  _priceMultilipe.Bound(Store(), PriceKey(), kPartTermFactor * bestRate, kPartTermFactor * bestRate);
}

GroupInfo LevelPartHandler::GetGroupInfo() const {
  return {groupSettings->_levelItemType, groupSettings->_icon, groupSettings->_name};
}

void LevelPartHandler::GetPriceMultilipe() {
  const GameController* controller = Controller();
  if (!controller) return;
  // The fallback is worked out on each load, saved term or not. At 50 coins per second it is 150.
  _priceMultilipe.Load(Store(), PriceKey(), kStartTermFactor * controller->GetProductionCoinsPerSecond(true));
}

void LevelPartHandler::UpdatePriceMultilipe() {
  const GameController* controller = Controller();
  if (!controller) return;
  // At a best rate of 50 coins per second the new term is 12000.
  _priceMultilipe.Take(Store(), PriceKey(), kPartTermFactor * controller->GetProductionCoinsPerSecond(true));
}

// ---- saved level ---------------------------------------------------------------------------

void LevelPartHandler::LoadSettings() {
  GameController* controller = Controller();
  if (!controller) return;
  const int32_t saved = Store().GetInt(LevelKey(), 0);
  // With maxLevel 10, a saved 12 loads as 10 and a saved -3 as 0. The store keeps the old number
  // until the next SaveLevel.
  currentLevel = std::clamp(saved, 0, maxLevel);
  if (currentLevel != saved)
    engine::Log::Error(fmt::format("Saved \"{}\" of {} is outside 0..{}; loaded as {}", LevelKey(), saved, maxLevel,
                                   currentLevel));
  _currency = groupSettings->_currency;
  // An unbought part adds neither income nor its share of the global cost factor; LevelUpRoutine
  // adds both when the part opens.
  if (currentLevel > 0) {
    controller->globalCostMultiliper += _globalCostMultiliper;
    // Remember the rate that was added, so the next level adds only its increase.
    _currency = GetCurrentCurrency();
    controller->UpdateCoinsPerSeccond(_currency);
  }
}

void LevelPartHandler::SaveLevel() const { Store().SetInt(LevelKey(), currentLevel); }

void LevelPartHandler::LoadCurrentLevel() {
  engine::SceneObject* land = levelPart.Get();
  if (currentLevel <= 0) {
    if (land) land->SetActive(false);
    return;
  }
  if (land) land->SetActive(true);
  isInizialized = true;
  // The widened bounds are not among this part's saved keys, so an open part applies them again at
  // each start.
  if (changeCamBounds) WidenCameraBounds();
}

void LevelPartHandler::WidenCameraBounds() const {
  engine::TouchCamera* camera = touchCamera.Get();
  if (!camera) {
    const GameController* controller = Controller();
    camera = controller ? controller->touchCamera.Get() : nullptr;
  }
  if (!camera) return;
  // The first pair is the minimum corner and the second the maximum: horizontal (-10, 40) with
  // vertical (-5, 60) gives (-10, -5) and (40, 60).
  camera->WidenBounds({horizontalBounds.x, verticalBounds.x}, {horizontalBounds.y, verticalBounds.y});
  camera->RecomputeBoundaries();
}

// ---- level-up ------------------------------------------------------------------------------

void LevelPartHandler::UpdateLevel(bool useCam, bool useZoom, int32_t addedLevel, bool changeCamBoundsQicly) {
  if (!IsActiveAndEnabled()) {
    // A routine can't run here; say so and keep purchases possible.
    engine::Log::Error(fmt::format("{}: level part is not active, its level-up can't run", Object().Name()));
    if (GameController* controller = Controller()) controller->canUpdate = true;
    return;
  }
  StartRoutine(LevelUpRoutine(useCam, useZoom, addedLevel, changeCamBoundsQicly));
}

engine::Routine LevelPartHandler::LevelUpRoutine(bool useCam, bool useZoom, int32_t addedLevel,
                                                 bool changeCamBoundsQicly) {
  GameController* controller = Controller();
  // Declared before the first co_return, so a refused step also releases purchases through its
  // destructor.
  PurchaseGate gate;
  if (controller) gate.controller = controller->HandleAs<GameController>();
  const int32_t oldLevel = currentLevel;
  const int32_t newLevel = currentLevel + addedLevel;
  // A step that would pass the maximum is refused whole, not shortened: at level 9 of 10, adding 2
  // changes nothing.
  if (newLevel > maxLevel || addedLevel <= 0 || !controller) co_return;

  currentLevel = newLevel;
  // Saved before the wait below, so leaving the game during the 0.75 seconds doesn't lose the
  // level.
  SaveLevel();
  const bool opened = oldLevel <= 0 && currentLevel > 0;
  if (opened) controller->globalCostMultiliper += _globalCostMultiliper;

  const float rate = GetCurrentCurrency();
  const float increase = rate - _currency;
  _currency = rate;
  // From level 0 to 1 the rate equals the _currency stored at load, so the increase is 0 and the
  // full rate is added. From 1 to 2, with a _currency of 5 and an exponent of 1.5, the rate goes
  // from 5 to about 14.14 and only 9.14 is added.
  controller->UpdateCoinsPerSeccond(increase > 0.0f ? increase : rate);
  // Comes after the income update, so the term is taken from the controller's rate with this level
  // already reported.
  UpdatePriceMultilipe();
  _price = ScaledByLevel(groupSettings->_baseCost, currentLevel, groupSettings->_costMultilipe);

  if (changeCamBounds && (changeCamBoundsQicly || opened)) WidenCameraBounds();
  engine::World& world = GetWorld();
  // A missing target or camera feature skips only the camera move; the level-up carries on.
  if (useCam)
    if (const engine::SceneObject* target = cameraTargetTransform.Get())
      if (CameraFocus* camera = FindFeature<CameraFocus>(world))
        camera->FocusOn(target->Position(), useZoom ? _targetPositionOffset : _targetSimplePositionOffset, useZoom);
  if (currentLevel <= 1)
    if (const std::string_view event = OpeningEvent(Object().Name()); !event.empty())
      if (AnalyticsEvents* analytics = FindFeature<AnalyticsEvents>(world)) analytics->DesignEvent(event);
  if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(world)) tutorial->OnLevelPartUpgraded(*this);

  co_await engine::Seconds(kLevelUpWait);
  // The land is looked up after the wait, not before it, because it may have been destroyed in
  // between.
  if (engine::SceneObject* land = levelPart.Get()) land->SetActive(true);
  isInizialized = true;
}

// ---- island scale --------------------------------------------------------------------------

void LevelPartHandler::CheckIslandScale() {
  engine::SceneObject* target = levelPartForScale.Get();
  if (!target || maxLevel <= 0) return;
  // Maps the level onto 0.6..1.0: level 5 of 10 gives 0.5 * 0.4 + 0.6 = 0.8. The check above keeps
  // maxLevel from being a zero divisor.
  const float scale = static_cast<float>(currentLevel) / static_cast<float>(maxLevel) * 0.4f + 0.6f;
  engine::TweenManager::Of(GetWorld()).Scale(target, scale, 1.0f);
}

void LevelPartHandler::UpdateIslandScale() { StartRoutine(IslandScaleRoutine()); }

engine::Routine LevelPartHandler::IslandScaleRoutine() {
  // Purchases are released when the routine ends, about a second after it starts, while the last
  // tween still has its one second to run.
  PurchaseGate gate;
  if (GameController* controller = Controller()) gate.controller = controller->HandleAs<GameController>();
  engine::SceneObject* target = levelPartForScale.Get();
  if (!target || maxLevel <= 0) co_return;
  // A handle replaces the raw pointer across the waits; it is tested after each one, since the
  // object may be destroyed meanwhile.
  const engine::Handle<engine::SceneObject> handle = target->GetHandle();
  // The three tweens overshoot, undershoot and settle. At level 5 of 10, s is 0.2, so the scale
  // goes to 0.85, then 0.75, then 0.8, the same final size that CheckIslandScale uses.
  const float s = static_cast<float>(currentLevel) / static_cast<float>(maxLevel) * 0.4f;
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  tweens.Scale(target, s + 0.65f, 0.5f);
  co_await engine::Seconds(0.5);
  if (!handle) co_return;
  tweens.Scale(handle.Get(), s + 0.55f, 0.5f);
  co_await engine::Seconds(0.5);
  if (!handle) co_return;
  tweens.Scale(handle.Get(), s + 0.6f, 1.0f);
}

}  // namespace game
