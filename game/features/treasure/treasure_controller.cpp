// treasure_controller.cpp - waiting, placing, opening, paying and upgrading a treasure.
#include "game/features/treasure/treasure_controller.h"

#include <algorithm>
#include <chrono>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/short_scale_string.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/features/treasure/treasure_ui_handler.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {
// Runs a treasure as a loop of waiting, placing, opening and paying. CheckRoutine sleeps until the
// saved wait is over and PlaceTreasure puts a random variant out; a tap starts OpenRoutine, which
// fixes the price and shows the popup, and a claim goes through Pay to FinishTreasure, which
// starts the next wait. CancelRoutine is the other way out and also ends in a new wait. The flags
// _isChest, _isRewardCollecting, _popupOpen and _isRewardCollect say which stage is current, and
// the entry points check them before acting. The diamond upgrades run beside this loop and only
// scale the price.
constexpr float kLidOpenAngle = -110.0f;  // degrees the lid (a variant's child "Lid") swings open
}

// Each field passes its present value as the default, so a scene that leaves a field out keeps the
// value set in the class.
void SpecialRewardController::Load(engine::Fields& f) {
  _isBoat = f.Bool("_isBoat", _isBoat);
  _enableByAd = f.Bool("_enableByAd", _enableByAd);
  _autoDisable = f.Bool("_autoDisable", _autoDisable);
  _randomDelay = f.Bool("_randomDelay", _randomDelay);
  _delay = f.Int("_delay", _delay);
  _maxDelay = f.Int("_maxDelay", _maxDelay);
  _coinsMultilipe = f.Float("_coinsMultilipe", _coinsMultilipe);
  _panelID = f.Int("_panelID", _panelID);
  _adMultilipe = f.Int("_adMultilipe", _adMultilipe);
  _useZoom = f.Bool("_useZoom", _useZoom);
  _targetPositionOffset = f.Vec3("_targetPositionOffset", _targetPositionOffset);
  _targetSimplePositionOffset = f.Vec3("_targetSimplePositionOffset", _targetSimplePositionOffset);
  collectRewardPrefab = f.String("collectRewardPrefab", collectRewardPrefab);
  // References resolve after the whole scene is built, into the list's own entries: size the
  // list once, before any Ref, so they never move.
  std::vector<engine::Fields> variants = f.Records("_treasureVariants");
  _treasureVariants.assign(variants.size(), TreasureVariant{});
  for (size_t index = 0; index < variants.size(); ++index) {
    engine::Fields& variant = variants[index];
    TreasureVariant& record = _treasureVariants[index];
    variant.Ref("mainObject", record.mainObject);
    record.icon = variant.String("icon", "chest");
    // Every variant has a band: the golden chest's is higher, the others pay like silver.
    const bool golden = !_isBoat && index == 1;
    record.priceMin = variant.Float("priceMin", golden ? 1.3f : 1.0f);
    record.priceMax = variant.Float("priceMax", golden ? 1.75f : 1.3f);
    // A band authored the wrong way round is turned, since OpenRoutine passes priceMin as the
    // lower end of the random range: 2.0 and 1.5 become 1.5 to 2.0.
    if (record.priceMax < record.priceMin) std::swap(record.priceMin, record.priceMax);
  }
  f.Ref("_treasureHandler", _treasureHandler);
  f.Ref("uiPoint", uiPoint);
  f.Ref("_buttonParent", _buttonParent);
  f.RefList("_spawnPoint", _spawnPoint);
  f.Ref("_iconChest", _iconChest);
  f.Ref("_currentChestTitle", _currentChestTitle);
  f.Ref("_currentChestReward", _currentChestReward);
  f.Ref("_claimButton", _claimButton);
  f.Ref("_videoButton", _videoButton);
  f.Ref("_upgradeTitle", _upgradeTitle);
  f.Ref("_upgradeDescription", _upgradeDescription);
  f.Ref("_upgradeLevel", _upgradeLevel);
  f.Ref("_upgradePrice", _upgradePrice);
  f.Ref("_upgradeButton", _upgradeButton);
  f.Ref("_upgradeBadge", _upgradeBadge);
}

// Without a game controller the location counts as 1, so the keys are still well formed.
int32_t SpecialRewardController::LocationIndex() const {
  const GameController* game = GameController::Instance();
  return game ? game->currentLevelIndex : 1;
}

// The object's name is part of the key, which keeps the chest's and the boat's progress apart. An
// object named "Boat" at location 2 keeps its level under "Boatchest2"; renaming the object in the
// scene would make it start from empty keys.
std::string SpecialRewardController::Key(std::string_view base) const {
  return Object().Name() + std::string(base) + std::to_string(LocationIndex());
}

// Level 4 gives b = 4 / 10 * 2.5 = 1.0 and so a factor of 1.5. Level 0 gives b = 0 and takes the
// 0.75 floor, and the cap on b holds the factor at 3 for a level above 10.
double SpecialRewardController::LevelFactor(int32_t level) {
  const double b = level / 10.0 * 2.5;
  return b < 0.25 ? 0.75 : std::min(b, 2.5) + 0.5;
}

// ---- start -----------------------------------------------------------------------------------

void SpecialRewardController::Subscribe(const engine::Handle<engine::SceneObject>& object,
                                        void (SpecialRewardController::*action)()) {
  // An empty handle or an object without a button is passed over, so a scene may leave any of
  // these buttons out. The subscription is tied to this component's lifetime because the callback
  // holds a bare this.
  if (engine::SceneObject* target = object.Get())
    if (auto* button = target->GetComponent<engine::Button>())
      button->onClick.Subscribe(Lifetime(), [this, action] { (this->*action)(); });
}

// The saved level and delay have to be read before the last line: RemainingWaitingTime measures
// the time passed against _currentDelay, and with that still at 0 every restart would place a
// treasure at once.
void SpecialRewardController::OnStart() {
  HideTreasure();
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // A saved level outside 0 to 10 is pulled back into range, so the price and the factor are never
  // worked out from a damaged value.
  _level = std::clamp(store.GetInt(Key(LevelKey), 0), 0, kMaxLevel);
  // A negative saved delay becomes 0, which also keeps the upper bound of the clamp in
  // RemainingWaitingTime from falling below its lower bound.
  _currentDelay = std::max(0, store.GetInt(Key(DelayKey), 0));
  // Both controllers share popup 10's buttons; each acts only on the popup it filled.
  Subscribe(_claimButton, &SpecialRewardController::CollectReward);
  Subscribe(_videoButton, &SpecialRewardController::ClaimByAd);
  Subscribe(_upgradeButton, &SpecialRewardController::UpdateLevel);
  if (GameUI* hud = GameUI::Instance())
    if (engine::SceneObject* treasure = _treasureHandler.Get()) hud->AddRandomRewardTarget(*treasure);
  StartCheck(RemainingWaitingTime());
}

void SpecialRewardController::OnFocus(bool focused) {
  // A wait that is still running is left alone. This restarts the check when none runs and no
  // treasure is out or being opened, for example after PlaceTreasure gave up for want of a
  // treasure object or variants.
  if (focused && _checkWakeTime < 0.0 && !_isChest && !_isRewardCollecting) StartCheck(RemainingWaitingTime());
}

// ---- waiting ---------------------------------------------------------------------------------

int32_t SpecialRewardController::NewWaitingTime() {
  // The drawn delay is saved along with the start time, because a restart needs the same length to
  // work out what is left; drawing again would change a wait already under way.
  _currentDelay = _randomDelay ? engine::Random::Default().Range(_delay, _maxDelay) : _delay;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  store.SetInt(Key(DelayKey), _currentDelay);
  // The wait's start is written only when a new wait begins, so a restart in the middle of a
  // wait continues it instead of starting it over.
  TimeManager::WriteSavedTime(store, Key(LastTimeKey), TimeManager::Of(GetWorld()).GetCurrentDateTime());
  return _currentDelay;
}

// With a delay of 300 s and 120 s passed, 180 s are left. After 400 s the result is 0 and the
// treasure is due at once, and a clock set back by 60 s gives 360, which is cut to 300. Without a
// readable start time a whole new wait begins.
double SpecialRewardController::RemainingWaitingTime() {
  const auto last = TimeManager::ReadSavedTime(UtilityHelper::SaveStore(GetWorld()), Key(LastTimeKey));
  if (!last) return NewWaitingTime();
  const auto since = TimeManager::Of(GetWorld()).GetCurrentDateTime() - *last;
  const double seconds = std::chrono::duration<double>(since).count();
  return std::clamp(_currentDelay - seconds, 0.0, static_cast<double>(_currentDelay));
}

// Stopping the earlier routine first keeps at most one wait running; two would each try to place a
// treasure and overwrite the same wake time.
void SpecialRewardController::StartCheck(double seconds) {
  StopRoutine(_checkRoutine);
  _checkRoutine = StartRoutine(CheckRoutine(seconds));
}

double SpecialRewardController::WaitLeft() const {
  return _checkWakeTime < 0.0 ? -1.0 : std::max(0.0, _checkWakeTime - GetWorld().GetClock().Time());
}

// _checkWakeTime is set only while the routine sleeps and is -1 otherwise; WaitLeft and OnFocus
// read it to tell whether a wait is running. The loop is left only when a treasure may appear, and
// each refusal draws and saves a full new wait.
engine::Routine SpecialRewardController::CheckRoutine(double seconds) {
  for (;;) {
    _checkWakeTime = GetWorld().GetClock().Time() + seconds;
    co_await engine::Seconds(seconds);
    _checkWakeTime = -1.0;
    const AdsOperations* ads = FindFeature<AdsOperations>(GetWorld());
    // No treasure while the first steps are guided: the wait starts over.
    const TutorialController* tutorial = TutorialController::Instance();
    const bool guided = tutorial && tutorial->IsActiveAndEnabled() && tutorial->isTutorial &&
                        tutorial->tutorialState < TutorialController::kMainCount;
    // With _enableByAd set, the treasure appears only if a rewarded video is loaded at this
    // moment; a missing ads feature counts as not loaded.
    if (!guided && (!_enableByAd || (ads && ads->Loaded(AdsOperations::AdType::RewardedVideo)))) break;
    seconds = NewWaitingTime();  // no video to back it: wait again
  }
  PlaceTreasure();
}

// ---- out on the island -------------------------------------------------------------------------

void SpecialRewardController::PlaceTreasure() {
  engine::SceneObject* treasure = _treasureHandler.Get();
  // A treasure already out, no treasure object or no variants ends the attempt before any state
  // changes. The check for variants also matters because the random index below needs at least
  // one.
  if (_isChest || !treasure || _treasureVariants.empty()) return;
  // Clears what an earlier treasure may have left, its screen button and the opening flag, before
  // the new state is set.
  HideTreasure();
  _isChest = true;
  _isRewardCollect = false;
  engine::Random& random = engine::Random::Default();
  _currentType = random.Range(0, static_cast<int>(_treasureVariants.size()));
  std::vector<engine::SceneObject*> points;
  // Empty handles are dropped before the draw, so each spawn point that exists has its turn. With
  // none at all the treasure stays where it was and is still shown.
  for (const auto& handle : _spawnPoint)
    if (engine::SceneObject* point = handle.Get()) points.push_back(point);
  if (!points.empty()) {
    const engine::SceneObject* point = points[random.Range(0, static_cast<int>(points.size()))];
    treasure->SetPosition(point->Position());
    treasure->SetRotation(point->Rotation());
  }
  treasure->SetActive(true);
  for (size_t i = 0; i < _treasureVariants.size(); ++i)
    if (engine::SceneObject* variant = _treasureVariants[i].mainObject.Get()) {
      // Exactly one variant is left active. Scale and lid are reset for all of them because a
      // timed-out variant was shrunk to 0 and an opened one still has its lid up; without this
      // they would come back invisible or already open.
      variant->SetActive(static_cast<int32_t>(i) == _currentType);
      variant->SetLocalScale(1.0f);
      if (engine::SceneObject* lid = variant->Find("Lid")) lid->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    }
  ShowScreenButton();
  if (CameraFocus* camera = FindFeature<CameraFocus>(GetWorld()))
    camera->SetTarget(treasure->Position() + _targetSimplePositionOffset, false);
  if (_autoDisable) {
    StopRoutine(_cancelRoutine);
    _cancelRoutine = StartRoutine(CancelRoutine(kAutoDisable));
  }
}

// Needs _currentType to be chosen already, since the icon comes from that variant. The button
// comes from a pool and may have served another treasure, so its controller, target and icon are
// set at each spawn.
void SpecialRewardController::ShowScreenButton() {
  DropScreenButton();
  engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
  if (!pool) return;
  engine::SceneObject* parent = _buttonParent.Get();
  // Without an authored parent the button goes below the controller's own object.
  engine::SceneObject* button = pool->Spawn(collectRewardPrefab, parent ? parent : &Object());
  if (!button) return;
  if (auto* handler = button->GetComponent<SpecialRewardUIHandler>()) {
    handler->specialRewardController = HandleAs<SpecialRewardController>();
    // The treasure itself is followed when no uiPoint is authored.
    handler->target = uiPoint.Get() ? uiPoint : _treasureHandler;
    handler->ChangeIcon(_treasureVariants[_currentType].icon);
  }
  button->SetName(_isBoat ? "BoatButton" : "ChestButton");
  _collectRewardCache = button->GetHandle();
}

void SpecialRewardController::DropScreenButton() {
  engine::SceneObject* button = _collectRewardCache.Get();
  // The handle is emptied before anything else, so a second call finds nothing and can't return
  // the same button to the pool twice.
  _collectRewardCache = {};
  if (!button) return;
  if (engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>()) pool->Despawn(button);
}

void SpecialRewardController::HideTreasure() {
  DropScreenButton();
  _isRewardCollecting = false;
  if (engine::SceneObject* treasure = _treasureHandler.Get()) treasure->SetActive(false);
}

// ---- opening ---------------------------------------------------------------------------------

void SpecialRewardController::OpenRewardedChest() {
  // Refuses a tap during the opening, with no treasure out, or with the popup already up. The
  // screen button and the treasure itself both lead here, so a double tap must not start two
  // openings.
  if (_isRewardCollecting || !_isChest || _popupOpen) return;
  UIPanelsController* panels = UIPanelsController::Instance();
  if (panels && panels->IsPopupShown(_panelID)) return;  // the other treasure's popup is up
  // Set before the routine starts, so it holds back further taps for the two seconds until the
  // popup is shown.
  _isRewardCollecting = true;
  StopRoutine(_cancelRoutine);  // the player is on it: it no longer times out
  DropScreenButton();
  const TreasureVariant& variant = _treasureVariants[_currentType];
  if (engine::SceneObject* object = variant.mainObject.Get())
    if (CameraFocus* camera = FindFeature<CameraFocus>(GetWorld()))
      camera->SetTarget(object->Position() + _targetPositionOffset, _useZoom);
  StartRoutine(OpenRoutine());
}

// The variant reference is kept across the wait; that holds because the list is sized in Load
// alone and must not be resized while a treasure is opening.
engine::Routine SpecialRewardController::OpenRoutine() {
  const TreasureVariant& variant = _treasureVariants[_currentType];
  if (engine::SceneObject* object = variant.mainObject.Get()) {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
    if (engine::SceneObject* lid = object->Find("Lid"))
      tweens.LocalRotate(lid, glm::vec3(kLidOpenAngle, 0.0f, 0.0f), 0.6f).SetEase(engine::Easing::OutBack);
    tweens.PunchScale(object, glm::vec3(0.15f), 0.5f);
  }
  co_await engine::Seconds(kOpenTime);

  GameController* game = GameController::Instance();
  // Three sources in order: the production rate, the player's coins per second if that gives
  // nothing, and at least one tap's reward. With no game controller the rate stays 0 and so does
  // the price.
  double rate = game ? game->GetProductionCoinsPerSecond(false) : 0.0;
  if (rate <= 0.0 && game) rate = game->playerCoinsPerSeccond();
  // Before any income a treasure still holds something: a tap's worth a second.
  if (game) rate = std::max(rate, static_cast<double>(game->TapReward()));
  const double m = _coinsMultilipe;
  const double price = rate * engine::Random::Default().Range(variant.priceMin * m, variant.priceMax * m);
  // The price is drawn once and kept, so the label and both claims use the same number. At a rate
  // of 100, a silver band and _coinsMultilipe 10, the draw lies between 1000 and 1300; level 4
  // makes that 1500 to 1950 before globalCostMultiliper.
  _currentPrice = price * LevelFactor(_level) * (game ? game->globalCostMultiliper : 1.0f);

  // The opening stage passes straight into the popup stage with no wait between, so no tap can
  // slip through while neither flag is set.
  _isRewardCollecting = false;
  _popupOpen = true;
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(_panelID);
  if (engine::Image* icon = _iconChest.Get()) icon->SetSprite(variant.icon);
  if (engine::Label* reward = _currentChestReward.Get()) {
    std::string text;
    reward->SetText(ShortScaleString::parseDouble(text, _currentPrice, 2, 1000, true));
  }
  if (engine::Label* title = _currentChestTitle.Get()) {
    const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
    title->SetText(_isBoat ? texts.Localize("Treasure.Boat") + "!"
                           : texts.Localize(_currentType == 0 ? "Treasure.Silver" : "Treasure.Gold") + " " +
                                 texts.Localize("Treasure.Chest") + "!");
  }
}

// ---- claims ----------------------------------------------------------------------------------

void SpecialRewardController::CollectReward() {
  // The plain claim is refused while a video is pending; otherwise the player could take the coins
  // and be paid again when the video ends.
  if (_isRewardCollect || !_popupOpen || _adPending) return;
  Pay(_currentPrice, false);
}

void SpecialRewardController::MultilipeRewardByAd(int32_t multilip) {
  GameController* game = GameController::Instance();
  if (_isRewardCollect || !_popupOpen || _adPending || !game) return;
  RewardedVideo video;
  video.placement = [this] { return std::string(_isBoat ? "ad_boat1" : "ad_chest1"); };
  // _adPending is handed over by address, and both claims refuse while it is true. The due check
  // compares with _isRewardCollect, which is set once the treasure was paid or timed out.
  video.showing = &_adPending;
  video.due = [this] { return !_isRewardCollect; };
  // The price is read when the reward arrives. A price of 1500 with a multiplier of 3 pays 4500.
  video.onReward = [this, multilip] { Pay(_currentPrice * multilip, true); };
  if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo)
    engine::Log::Info("Rewarded Ad: not loaded");  // no video now: the popup and its plain claim stay
}

// Both claims end here, so coins, popup, state and events are handled in one place. A video claim
// on a golden or silver chest raises two events, the plain one and the "completely" one; the boat
// has a single event for both claims.
void SpecialRewardController::Pay(double coins, bool completely) {
  engine::World& world = GetWorld();
  if (GameController* game = GameController::Instance(); game && coins > 0.0) game->UpdateCoins(coins, false);
  if (GameUI* hud = GameUI::Instance()) hud->FlyCoin();
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_panelID);
  FinishTreasure();
  EventHandler& events = EventHandler::Of(world);
  if (_isBoat) {
    events.OnBoatRewardEvent();
  } else if (_currentType == 1) {
    events.OnGoldenChestRewardEvent();
    if (completely) events.OnGoldenChestCompletelyRewardEvent();
  } else {
    events.OnSilverChestRewardEvent();
    if (completely) events.OnSilverChestCompletelyRewardEvent();
  }
  EventCounters::Of(world).Add(_isBoat ? "boatsOpened" : "chestsOpened");
}

// Setting _isRewardCollect makes any later claim a no-op, and the timeout routine returns early on
// it as well. The next wait counts from the claim, not from when the treasure appeared.
void SpecialRewardController::FinishTreasure() {
  _isChest = false;
  _isRewardCollect = true;
  _popupOpen = false;
  HideTreasure();
  StopRoutine(_cancelRoutine);
  StartCheck(NewWaitingTime());
}

// ---- timing out --------------------------------------------------------------------------------

void SpecialRewardController::CancelReward() {
  StopRoutine(_cancelRoutine);
  _cancelRoutine = StartRoutine(CancelRoutine(0.0));
}

engine::Routine SpecialRewardController::CancelRoutine(double seconds) {
  co_await engine::Seconds(seconds);
  if (_isRewardCollect) co_return;
  // The flags change before the shrinking starts, so a tap or a claim during those two seconds is
  // refused.
  _isChest = false;
  _isRewardCollect = true;
  if (_popupOpen) {
    _popupOpen = false;
    if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_panelID);
  }
  DropScreenButton();
  if (engine::SceneObject* variant = _treasureVariants[_currentType].mainObject.Get())
    engine::TweenManager::Of(GetWorld()).Scale(variant, 0.0f, static_cast<float>(kOpenTime));
  // Waits as long as the scale tween runs; hiding at once would cut the shrinking off.
  co_await engine::Seconds(kOpenTime);
  HideTreasure();
  StartCheck(NewWaitingTime());
}

// ---- upgrade ---------------------------------------------------------------------------------

void SpecialRewardController::UpdateLevel() {
  GameController* game = GameController::Instance();
  if (!game || _level >= kMaxLevel || !game->CanUseDiamonds(GetPrice())) return;
  // Paid before the level goes up, because GetPrice depends on _level: from level 3 the upgrade
  // costs 20, and after the increment the same call would return 25.
  game->UpdateDiamonds(-GetPrice());
  ++_level;
  UtilityHelper::SaveStore(GetWorld()).SetInt(Key(LevelKey), _level);
  EventCounters::Of(GetWorld()).Add("treasureUpgrades");
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  RefreshUpgradeRow(true);
  RefreshBadge();
}

void SpecialRewardController::OnLateFrame() {
  const UIPanelsController* panels = UIPanelsController::Instance();
  // The row is refreshed only while its window is open; the badge below is looked at on its own
  // timer because it sits on the HUD.
  if (panels && panels->IsWindowShown(kUpgradeWindow)) RefreshUpgradeRow(false);
  _badgeCheck -= GetWorld().GetClock().DeltaTime();
  if (_badgeCheck <= 0.0f) {
    _badgeCheck = kBadgeEvery;
    RefreshBadge();
  }
}

bool SpecialRewardController::CanUpgrade() const {
  const GameController* game = GameController::Instance();
  return game && _level < kMaxLevel && game->CanUseDiamonds(GetPrice());
}

// The chest and the boat share the HUD button: its dot shows when either can be upgraded.
void SpecialRewardController::RefreshBadge() {
  engine::SceneObject* badge = _upgradeBadge.Get();
  if (!badge) return;
  _peers.clear();  // kept between checks: the badge is looked at twice a second
  GetWorld().FindAll(_peers);
  const bool show = std::any_of(_peers.begin(), _peers.end(), [](const SpecialRewardController* c) { return c->CanUpgrade(); });
  if (badge->ActiveSelf() != show) badge->SetActive(show);
}

// The row while window 14 is open: texts only when the level or the affordability changed.
void SpecialRewardController::RefreshUpgradeRow(bool force) {
  const GameController* game = GameController::Instance();
  // Kept as 0 or 1 so that the starting value -1 of _shownAffordable matches neither, and the
  // first call always fills the row.
  const int affordable = game && game->CanUseDiamonds(GetPrice()) ? 1 : 0;
  if (!force && _shownLevel == _level && _shownAffordable == affordable) return;
  _shownLevel = _level;
  _shownAffordable = affordable;
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const bool max = _level >= kMaxLevel;
  if (engine::Label* title = _upgradeTitle.Get()) title->SetText(texts.Localize(_isBoat ? "Treasure.Boat" : "Treasure.Chest"));
  // The number put into the text is ten times the level, so level 3 shows 30.
  if (engine::Label* description = _upgradeDescription.Get())
    description->SetText(texts.Localize("Rewards from treasure", texts.Localize(_isBoat ? "Boat" : "Chest"), _level * 10));
  if (engine::Label* level = _upgradeLevel.Get()) level->SetText(std::to_string(_level) + " / " + std::to_string(kMaxLevel));
  if (engine::Label* price = _upgradePrice.Get())
    price->SetText(max ? texts.Localize(GameTexts::MainMAX) : std::to_string(GetPrice()));
  if (engine::SceneObject* object = _upgradeButton.Get())
    if (auto* button = object->GetComponent<engine::Button>()) button->SetInteractable(!max && affordable == 1);
}

}  // namespace game
