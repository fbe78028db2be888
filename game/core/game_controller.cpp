// game_controller.cpp - the location hub: creation and start, wallet, income tick, income
// rate, taps, timed interstitials, level-skip scheduling.
// The upgrade offers and purchases are in game_controller_upgrades.cpp.
#include "game/core/game_controller.h"

#include "game/core/event_counters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/object/single_instance.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_part_handler.h"
#include "game/core/player_data.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {

namespace {

constexpr double kLoadWait = 0.5;        // seconds between reading the cache and refreshing the HUD
constexpr double kFirstOfferDelay = 0.5; // seconds after start of the first fast-upgrade check

double RandomSkipLevelWait() {
  return engine::Random::Default().Range(GameController::kSkipLevelWaitMin, GameController::kSkipLevelWaitMax);
}

}  // namespace

// ---- interstitial timer --------------------------------------------------------------------

bool InterstitialTimer::Step(float time, bool isAdWatching, bool isInterstitialLoaded, bool canShow) {
  if (isAdWatching) {
    _adTimer = 0.0f;
    return false;
  }
  if (_adTimer == 0.0f) {
    _adTimer = time;
    return false;
  }
  if (isInterstitialLoaded && time - _adTimer >= _adWaitTime) {
    _adTimer = 0.0f;
    return canShow;
  }
  return false;
}

// ---- instance and loading ------------------------------------------------------------------

GameController::GameController() = default;
GameController::~GameController() = default;

GameController* GameController::Instance() {
  static engine::SingleInstance<GameController> instance;
  return instance.Get();
}

void GameController::Load(engine::Fields& f) {
  currentLevelIndex = f.Int("currentLevelIndex", currentLevelIndex);
  f.RefList("LevelParts", LevelParts);
  f.RefList("islandPartHandlers", islandPartHandlers);
  f.RefList("enviromentHandlers", enviromentHandlers);
  f.RefList("animalHandlers", animalHandlers);
  f.RefList("humansHandlers", humansHandlers);
  f.RefList("buildingsHandlers", buildingsHandlers);
  f.RefList("generationsHandlers", generationsHandlers);
  f.Ref("gameUI", _gameUIObject);
  f.Ref("touchCamera", touchCamera);
  _tapReward = f.Int("_tapReward", _tapReward);
  _interstitial._adWaitTime = f.Float("_adWaitTime", _interstitial._adWaitTime);
  if (currentLevelIndex < 1) f.Fail("currentLevelIndex", "location indices start at 1");
}

void GameController::OnCreate() {
  // 1. Single instances and links.
  if (PlayerData* wallet = PlayerData::Instance(GetWorld())) _playerData = wallet->HandleAs<PlayerData>();
  else engine::Log::Error("GameController: no wallet (PlayerData) in the world; coins can't be kept");
  engine::SceneObject* uiObject = _gameUIObject.Get();
  _gameUI = engine::HandleTo(uiObject ? uiObject->GetComponent<GameUIOperations>()
                                      : GetWorld().FindFirst<GameUIOperations>(/*includeInactive=*/true));
  if (!touchCamera)
    if (auto* camera = GetWorld().FindFirst<engine::TouchCamera>(true)) touchCamera = camera->HandleAs<engine::TouchCamera>();

  // 2. The wallet plays this location; the next start-up comes back to it.
  if (PlayerData* wallet = _playerData.Get()) wallet->SetCurrentLevelInfo(currentLevelIndex);
  UtilityHelper::SaveStore(GetWorld()).SetInt(CurrentLevelKey, currentLevelIndex);

  // 3-5.
  StartShowSkipLevel(static_cast<float>(RandomSkipLevelWait()));
  StartRoutine(LoadRoutine());
  canUpdate = true;

  // 7. Whether an interstitial is ready changes with reachability.
  EventHandler& events = EventHandler::Of(GetWorld());
  events.onInternetConnection.Subscribe(Lifetime(), [this] { RefreshInterstitialLoaded(); });
  events.onInternetConnectionFail.Subscribe(Lifetime(), [this] { RefreshInterstitialLoaded(); });
}

void GameController::OnStart() {
  Invoke(kFirstOfferDelay, [this] { CheckAvailbleFastUpdate(); });
  // The big rows of the hand-collected groups (automatic groups make none).
  for (const auto& handle : generationsHandlers)
    if (GroupHandler* group = handle.Get()) group->InstantateUpgradeBigItemHandler();
  // The version of this run is the settings' to write, at the end of this same first frame
  // (after every part and line has read its price terms against the previous one).
  Invoke(0.0, [this] { BoundLoadedIncome(); });
}

// ---- income rate ---------------------------------------------------------------------------

void TrailingIncome::Add(double coins, double dt) {
  if (!(dt > 0.0)) return;
  const double keep = std::exp(-dt / kWindow);
  average = average * keep + (coins / dt) * (1.0 - keep);
  seconds += dt;
}

double TrailingIncome::Rate() const {
  // An average that started at 0 has only (1 - e^(-t/kWindow)) of its weight after t seconds.
  const double weight = 1.0 - std::exp(-std::max(seconds, kShortestSpan) / kWindow);
  const double rate = average / weight;
  return std::isfinite(rate) ? rate : std::numeric_limits<double>::max();
}

namespace {
// A saved rate or span: a finite amount of at least 0, else 0 with a line naming the key.
double LoadAmount(const engine::PreferenceStore& store, const std::string& key) {
  const double value = UtilityHelper::GetDouble(store, key, 0.0);
  if (std::isfinite(value) && value >= 0.0) return value;
  engine::Log::Error(fmt::format("Saved \"{}\" is {}, not an amount; reset to 0", key, UtilityHelper::DoubleToString(value)));
  return 0.0;
}
}  // namespace

void GameController::LoadProductionCache() const {
  if (_productionCacheLoaded) return;
  _productionCacheLoaded = true;
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  _playerCoinsProductionCache = LoadAmount(store, LocationKey(ProductionCacheKey, currentLevelIndex));
  _income.average = LoadAmount(store, LocationKey(IncomeAverageKey, currentLevelIndex));
  _income.seconds = LoadAmount(store, LocationKey(IncomeSecondsKey, currentLevelIndex));
}

double GameController::IncomeCeiling() const {
  double rate = 2.0 * std::max(_playerCoinsPerSeccond, 0.0) + kTapsPerSecond * std::max(TapReward(), 1);
  for (const auto& handle : generationsHandlers) {
    const GroupHandler* group = handle.Get();
    if (group && !group->autoCollect && group->currentLevel > 0 && group->productionSpeed > 0.0f)
      rate += 2.0 * group->GetCurrentCurrencyTake() / group->productionSpeed;
  }
  return kCeilingHeadroom * rate;
}

void GameController::BoundLoadedIncome() {
  LoadProductionCache();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const double ceiling = IncomeCeiling();
  if (_playerCoinsProductionCache > ceiling) {
    const std::string key = LocationKey(ProductionCacheKey, currentLevelIndex);
    engine::Log::Error(fmt::format("Saved \"{}\" of {} is above anything this location earns; bounded to {}", key,
                                   UtilityHelper::DoubleToString(_playerCoinsProductionCache),
                                   UtilityHelper::DoubleToString(ceiling)));
    _playerCoinsProductionCache = ceiling;
    UtilityHelper::SetDouble(store, key, ceiling);
  }
  if (_income.Rate() > ceiling) {
    const std::string key = LocationKey(IncomeAverageKey, currentLevelIndex);
    engine::Log::Error(fmt::format("Saved \"{}\" of {} is above anything this location earns; bounded", key,
                                   UtilityHelper::DoubleToString(_income.average)));
    _income.average *= ceiling / _income.Rate();
    UtilityHelper::SetDouble(store, key, _income.average);
  }
  for (const auto& handle : LevelParts)
    if (LevelPartHandler* part = handle.Get()) part->BoundPriceTerm(_playerCoinsProductionCache);
  for (const auto* list : {&islandPartHandlers, &enviromentHandlers, &animalHandlers, &humansHandlers, &buildingsHandlers})
    for (const auto& handle : *list)
      if (GroupController* line = handle.Get()) line->BoundPriceTerm(_playerCoinsProductionCache);
}

void GameController::SampleIncome(double time) {
  if (_lastIncomeSample < 0.0) _lastIncomeSample = time;
  if (time - _lastIncomeSample < 1.0) return;
  LoadProductionCache();
  _income.Add(_playerCoinsProduction, time - _lastIncomeSample);
  _playerCoinsProduction = 0.0;
  _lastIncomeSample = time;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  UtilityHelper::SetDouble(store, LocationKeyText(IncomeAverageKey, currentLevelIndex).View(), _income.average);
  UtilityHelper::SetDouble(store, LocationKeyText(IncomeSecondsKey, currentLevelIndex).View(), _income.seconds);
  if (const double rate = _income.Rate(); rate > _playerCoinsProductionCache) {
    _playerCoinsProductionCache = rate;
    UtilityHelper::SetDouble(store, LocationKeyText(ProductionCacheKey, currentLevelIndex).View(), rate);
  }
}

double GameController::GetProductionCoinsPerSecond(bool absolute) const {
  LoadProductionCache();
  return absolute ? _playerCoinsProductionCache : _income.Rate();
}

engine::Routine GameController::LoadRoutine() {
  LoadProductionCache();
  co_await engine::Seconds(kLoadWait);
  if (GameUIOperations* ui = UI()) {
    if (const PlayerData* wallet = Wallet()) {
      ui->UpdateCoins(wallet->GetCurrentCoins(), 0.0);
      ui->UpdateDiamonds(wallet->playerDiamonds(), 0);
      ui->UpdateTickets(wallet->GetCurrentTickets(), 0);
      ui->UpdateNoAdTickets(wallet->noAdTicketsCount(), 0);
    }
    ui->ClickerInfoUpdate(TapReward());
  }
  UpdateGameProgress();
}

// ---- wallet --------------------------------------------------------------------------------

double GameController::playerCoins() const {
  const PlayerData* wallet = Wallet();
  return wallet ? wallet->GetCurrentCoins() : 0.0;
}

void GameController::UpdateCoins(double count, bool updatePlayerProduction) {
  PlayerData* wallet = Wallet();
  if (!wallet || !std::isfinite(count)) {
    if (wallet) wallet->UpdateCoins(count);  // logs the refusal
    return;
  }
  const double held = wallet->GetCurrentCoins();
  if (count < 0.0 && held < -count) return;
  if (GameUIOperations* ui = UI()) ui->UpdateCoins(held, count);
  wallet->UpdateCoins(count);
  if (count > 0.0 && updatePlayerProduction) _playerCoinsProduction += count;
}

bool GameController::CanUseCoins(double count) const { return count <= playerCoins(); }

const GameController::WalletCount GameController::kDiamonds{
    &PlayerData::playerDiamonds, &PlayerData::UpdateDiamonds, &GameUIOperations::UpdateDiamonds};
const GameController::WalletCount GameController::kTickets{
    &PlayerData::GetCurrentTickets, &PlayerData::UpdateTickets, &GameUIOperations::UpdateTickets};
const GameController::WalletCount GameController::kNoAdTickets{
    &PlayerData::noAdTicketsCount, &PlayerData::UpdateNoAdTickets, &GameUIOperations::UpdateNoAdTickets};

void GameController::UpdateCount(const WalletCount& kind, int32_t count) {
  PlayerData* wallet = Wallet();
  if (!wallet) return;
  const int32_t held = (wallet->*kind.held)();
  if (!PlayerData::CanApply(held, count)) return;
  if (GameUIOperations* ui = UI()) (ui->*kind.show)(held, count);
  (wallet->*kind.update)(count);
}

bool GameController::CanUseCount(const WalletCount& kind, int32_t count) const {
  const PlayerData* wallet = Wallet();
  return wallet && (wallet->*kind.held)() >= count;
}

void GameController::UpdateDiamonds(int32_t count) { UpdateCount(kDiamonds, count); }
bool GameController::CanUseDiamonds(int32_t count) const { return CanUseCount(kDiamonds, count); }
void GameController::UpdateTickets(int32_t count) { UpdateCount(kTickets, count); }
bool GameController::CanUseTickets(int32_t count) const { return CanUseCount(kTickets, count); }
void GameController::UpdateNoAdTickets(int32_t count) { UpdateCount(kNoAdTickets, count); }
bool GameController::CanUseNoAdTickets(int32_t count) const { return CanUseCount(kNoAdTickets, count); }

void GameController::UpdateCoinsPerSeccond(double count) {
  const double shown = doubleMoney ? 2.0 : 1.0;
  if (GameUIOperations* ui = UI()) ui->UpdateCoinsPerSeccound(_playerCoinsPerSeccond * shown, count * shown);
  _playerCoinsPerSeccond += count;
}


// ---- frame tick ----------------------------------------------------------------------------

void GameController::OnFrame() {
  const double time = GetWorld().GetClock().Time();

  // 1. Income: a second is paid as it begins, and every one begun since the last frame is
  // paid, so a long frame (a hitch, a slow device) loses none; a part of a second left over
  // waits for the next frame. _t is the moment the next second begins.
  if (time > _t) {
    const double seconds = std::ceil(time - _t);
    _t += seconds;
    if (_playerCoinsPerSeccond > 0.0) {
      UpdateCoins(seconds * (doubleMoney ? _playerCoinsPerSeccond * 2.0 : _playerCoinsPerSeccond), true);
      if (GameUIOperations* ui = UI()) ui->UpdateCoinsPerSeccoundMuliliper("X2", doubleMoney);
    }
  }
  SampleIncome(time);

  // 2. Timed interstitials. The features that hold them back are only asked while an
  // interstitial is loaded: without one nothing can be shown anyway.
  const PlayerData* wallet = Wallet();
  if (wallet && wallet->useSimpleAd() && !(_isInterstitialLoaded && DeveloperPanelOn())) {
    const bool canShow = _isInterstitialLoaded && CanShowTimedAd();
    if (_interstitial.Step(static_cast<float>(time), isAdWatching, _isInterstitialLoaded, canShow)) ShowSimpleAd();
  }

  // 3. Internet edges.
  CheckInternet(time);
}

void GameController::CheckInternet(double time) {
  if (time < _nextInternetCheck) return;
  _nextInternetCheck = time + 1.0;
  // An interstitial finishes loading seconds after the network came up: look again.
  RefreshInterstitialLoaded();
  const engine::Device* device = GetWorld().FindService<engine::Device>();
  if (!device) return;
  const bool reachable = device->IsNetworkReachable();
  if (reachable && !_isInternetEnable) {
    _isInternetEnable = true;
    EventHandler::Of(GetWorld()).OnInternetConnectionEvent();
  } else if (!reachable && _isInternetEnable) {
    _isInternetEnable = false;
    EventHandler::Of(GetWorld()).OnInternetConnectionFailEvent();
  }
}

void GameController::RefreshInterstitialLoaded() {
  const AdsOperations* ads = FindFeature<AdsOperations>(GetWorld());
  _isInterstitialLoaded = ads && ads->Loaded(AdsOperations::AdType::Interstitial);
}

bool GameController::CanShowTimedAd() {
  // Without a review prompt or a tutorial nothing holds the ad back.
  engine::World& world = GetWorld();
  if (const ReviewPrompt* review = FindFeature<ReviewPrompt>(world); review && review->ReviewQuestionState() <= 0)
    return false;
  const TutorialSteps* tutorial = FindFeature<TutorialSteps>(world);
  return !tutorial || tutorial->FirstTutorialEnded();
}

bool GameController::DeveloperPanelOn() {
  const DeveloperPanel* panel = FindFeature<DeveloperPanel>(GetWorld());
  return panel && panel->IsOn();
}

// ---- ads -----------------------------------------------------------------------------------

void GameController::ShowSimpleAd() {
  isAdWatching = true;
  const PlayerData* wallet = Wallet();
  if (wallet && wallet->noAdTicketsCount() > 0) {
    UpdateNoAdTickets(-1);
    OnAdSuccesed(false);
    return;
  }
  AdsOperations* ads = FindFeature<AdsOperations>(GetWorld());
  if (ads && ads->Loaded(AdsOperations::AdType::Interstitial)) {
    const engine::Handle<GameController> self = HandleAs<GameController>();
    ads->Show(
        AdsOperations::AdType::Interstitial, [self] { if (self) self->OnAdSuccesed(true); },
        [self] { if (self) self->OnAdCancel(); });
    return;
  }
  // Nothing can be shown, so the showing ends at once.
  isAdWatching = false;
}

void GameController::OnAdSuccesed(bool useEvent) {
  isAdWatching = false;
  if (useEvent)
    if (RewardedTasks* tasks = FindFeature<RewardedTasks>(GetWorld())) tasks->UpdateAdTask(false);
  engine::Log::Info("Rewarded Ad: Success");
}

void GameController::OnAdCancel() {
  // A show that failed or never came up ends here too: timed interstitials go on.
  isAdWatching = false;
  engine::Log::Info("Rewarded Ad: Closed");
}

// ---- taps ----------------------------------------------------------------------------------

int32_t GameController::TapReward() const {
  // The tap booster decides what a tap pays; _tapReward serves a location without boosters.
  if (const BoosterLevels* boosters = FindFeature<BoosterLevels>(GetWorld()))
    if (const int32_t amount = boosters->GetBooseterInfo(2); amount > 0) return amount;
  return _tapReward;
}

void GameController::RewardedClick() {
  const int32_t amount = TapReward();
  EventCounters::Of(GetWorld()).Add("taps");
  if (GameUIOperations* ui = UI()) ui->PopupAdd(amount);
  UpdateCoins(amount, true);
  if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnTap();
}

// ---- level-skip scheduling -----------------------------------------------------------------

void GameController::StartShowSkipLevel(float wait) {
  StopRoutine(_startShowSkipLevelCoroutine);
  _startShowSkipLevelCoroutine = StartRoutine(ShowSkipLevelRoutine(wait));
}

engine::Routine GameController::ShowSkipLevelRoutine(float wait) {
  for (;;) {
    co_await engine::Seconds(wait);
    // A production bar shows the offer and starts this schedule again when the offer ends;
    // without bars (or while no group has a level) the schedule simply waits again.
    if (ProductionBars* bars = FindFeature<ProductionBars>(GetWorld()); bars && bars->StartShowSkipLevel(kSkipLevelOffer))
      co_return;
    wait = static_cast<float>(RandomSkipLevelWait());
  }
}

}  // namespace game
