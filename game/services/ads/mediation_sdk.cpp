// mediation_sdk.cpp - connecting, keeping the units loaded, and the callbacks of a show.
#include "game/services/ads/mediation_sdk.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "game/core/event_counters.h"
#include "game/services/ads/veltrano_manager.h"

namespace game {

// Keeps an interstitial and a rewarded video loaded on an ad network and turns the network's
// events into the callbacks of each Show. The connect routine waits for the device to be online,
// then initializes the network; its answer registers this object as listener and starts the first
// loads. From then on a failed load, a failed display or a hidden ad leads to another load.
// showingUnit_ ties events to the current show: it is set before the network is asked and cleared
// before the closing callbacks run. Without a network the state never becomes Ready, so loads and
// shows stop before they reach the null pointer.
MediationSdk::MediationSdk(engine::World& world, std::string devKey, bool hasUserConsent,
                           const std::vector<AdUnit>& adUnits, std::unique_ptr<AdNetwork> network)
    : world_(world), _devKey(std::move(devKey)), _hasUserConsent(hasUserConsent), network_(std::move(network)) {
  for (const AdUnit& unit : adUnits) {
    switch (unit.Type) {
      case AdType::Banner: _bannerUnitId = unit.Id; break;
      case AdType::Interstitial: _interstitialUnitId = unit.Id; break;
      case AdType::RewardedVideo: _rewardedUnitId = unit.Id; break;
    }
  }
  if (!network_) {
    engine::Log::Error("MediationSdk: no ad network; no ad will load");
    return;
  }
  VeltranoManager::InstantateHelper(world_);
  Run(ConnectRoutine());
}

MediationSdk::~MediationSdk() {
  // The routines use this object when they wake, so they are stopped first. Clearing the listener
  // then keeps the network from calling back while it is being destroyed.
  for (const engine::RoutineHandle& routine : routines_) world_.GetScheduler().Stop(routine);
  if (network_) network_->SetListener(nullptr);
}

void MediationSdk::Run(engine::Routine routine) {
  VeltranoManager::Helper* helper = VeltranoManager::InstantateHelper(world_);
  std::erase_if(routines_, [this](const engine::RoutineHandle& r) { return !world_.GetScheduler().IsRunning(r); });
  // A routine that finishes without waiting, such as a connect on a device already online, leaves
  // nothing to stop later, so only running ones are kept.
  if (engine::RoutineHandle handle = helper->StartRoutine(std::move(routine)); world_.GetScheduler().IsRunning(handle))
    routines_.push_back(handle);
}

// ---- connecting --------------------------------------------------------------------------

engine::Routine MediationSdk::ConnectRoutine() {
  for (;;) {
    const engine::Device* device = world_.FindService<engine::Device>();
    // A missing device service counts as offline and is looked up again on the next round. The
    // check comes before the wait, so a device already online connects without delay.
    if (device && device->IsNetworkReachable()) break;
    co_await engine::RealSeconds(kConnectRetry);
  }
  // The state must change before Initialize, because a network may answer inside that call, as
  // HouseAdNetwork does. Set afterwards, Starting would overwrite Ready and block every load.
  state_ = State::Starting;
  network_->Initialize(_devKey, _hasUserConsent, [this] { OnInitialized(); });
}

void MediationSdk::OnInitialized() {
  // A repeated answer from the network is ignored, so the first loads are not requested twice.
  if (state_ == State::Ready) return;
  state_ = State::Ready;
  engine::Log::Info("MediationSdk: the ad network is ready");
  // The listener goes in before the loads, so that an immediate answer is not lost. The state is
  // already Ready here because Load does nothing in any other state.
  network_->SetListener(this);
  LoadRewardedAd();
  LoadInterstitialAd();
}

// ---- loading -----------------------------------------------------------------------------

const std::string& MediationSdk::UnitOf(AdType type) const {
  switch (type) {
    case AdType::Interstitial: return _interstitialUnitId;
    case AdType::RewardedVideo: return _rewardedUnitId;
    case AdType::Banner: break;
  }
  return _bannerUnitId;
}

MediationSdk::AdType MediationSdk::TypeOf(const std::string& unitId) const {
  // A unit that was not configured has an empty id, so without the emptiness test an empty id
  // would count as that unit. Banner also stands for an unknown id, and the event handlers take no
  // action on it.
  if (!unitId.empty() && unitId == _rewardedUnitId) return AdType::RewardedVideo;
  if (!unitId.empty() && unitId == _interstitialUnitId) return AdType::Interstitial;
  return AdType::Banner;
}

void MediationSdk::Load(AdType type) {
  // A request made too early is dropped, not queued; OnInitialized asks for both units anyway.
  if (state_ != State::Ready) return;
  const std::string& unit = UnitOf(type);
  if (unit.empty()) return;  // not configured
  network_->Load(unit, type);
}

void MediationSdk::LoadInterstitialAd() { Load(AdType::Interstitial); }
void MediationSdk::LoadRewardedAd() { Load(AdType::RewardedVideo); }

engine::Routine MediationSdk::ReloadRoutine(AdType type) {
  co_await engine::RealSeconds(kReloadDelay);
  Load(type);
}

void MediationSdk::ScheduleReload(AdType type) { Run(ReloadRoutine(type)); }

bool MediationSdk::Loaded(AdType adType) {
  switch (adType) {
    case AdType::Banner: return true;
    case AdType::Interstitial:
    case AdType::RewardedVideo: {
      const std::string& unit = UnitOf(adType);
      return state_ == State::Ready && !unit.empty() && network_->IsReady(unit);
    }
  }
  engine::Log::Error(fmt::format("Wrong argument type: {}!", static_cast<int>(adType)));
  return false;
}

// ---- showing -----------------------------------------------------------------------------

void MediationSdk::Show(AdType adType) { Show(adType, nullptr, nullptr); }

void MediationSdk::Show(AdType adType, Action onCompleted) { Show(adType, std::move(onCompleted), nullptr); }

void MediationSdk::Show(AdType adType, Action onCompleted, Action onClosed) {
  if (adType == AdType::Banner) {
    // No banner unit is configured: a banner "shows" by doing nothing, and has no end to report.
    return;
  }
  // Only one show runs at a time, and a refused one leaves the current show's callbacks untouched.
  // The refused caller hears onClosed, while its onCompleted is dropped.
  if (IsShowing() || !Loaded(adType)) {
    // Nothing comes on screen for this call: its caller hears the end now.
    EventCounters::Of(world_).Add("adsFailed");
    if (onClosed) onClosed();
    return;
  }
  // All of this must be in place before the network is called, since it may report from inside
  // Show. HouseAdNetwork sends OnAdDisplayed that way, and the handler counts it only if
  // showingUnit_ already matches.
  _onAdCompleted = std::move(onCompleted);
  _onAdClosed = std::move(onClosed);
  showingUnit_ = UnitOf(adType);
  rewardSeen_ = false;
  network_->Show(showingUnit_);
}

void MediationSdk::HideBanner() {}

void MediationSdk::ShowDebug() {
  // The texts are indexed by the state's number, so their order must follow the State enumeration.
  static constexpr const char* kStates[] = {"waiting for network", "starting", "ready"};
  engine::Log::Info(fmt::format("MediationSdk: {}; interstitial {}, rewarded {}, consent {}",
                                kStates[static_cast<int>(state_)],
                                Loaded(AdType::Interstitial) ? "loaded" : "not loaded",
                                Loaded(AdType::RewardedVideo) ? "loaded" : "not loaded", _hasUserConsent ? "yes" : "no"));
}

void MediationSdk::RunOnce(Action& slot) {
  // The slot is emptied before the call, so a callback that leads back here finds nothing to run a
  // second time.
  Action call = std::move(slot);
  slot = nullptr;
  if (call) call();
}

// This discards the callbacks without running them, so a caller that still needs one must move it
// out first. rewardSeen_ is left as it is; the next Show resets it.
void MediationSdk::EndShow() {
  showingUnit_.clear();
  _onAdCompleted = nullptr;
  _onAdClosed = nullptr;
}

// ---- network events ----------------------------------------------------------------------

void MediationSdk::OnAdLoaded(const std::string& unitId) {
  Ads* ads = Ads::Find(world_);
  switch (TypeOf(unitId)) {
    case AdType::Interstitial: if (ads) ads->onInterstitialLoaded.Raise(); break;
    case AdType::RewardedVideo: if (ads) ads->onRewardedLoaded.Raise(); break;
    case AdType::Banner: break;
  }
}

void MediationSdk::OnAdLoadFailed(const std::string& unitId, const AdError& error) {
  const AdType type = TypeOf(unitId);
  if (type == AdType::Banner) return;
  // A no-fill is an ordinary answer, so it gets its own counter and no log line.
  EventCounters::Of(world_).Add(error.noFill ? "adsNoFill" : "adsFailed");
  if (!error.noFill) engine::Log::Info(fmt::format("MediationSdk: a load failed: {}", error.message));
  // The wait adds to the network's own load time: with the house network's default of 2 seconds, a
  // unit that keeps missing is asked for about every 2 + 3 = 5 seconds.
  ScheduleReload(type);
  if (Ads* ads = Ads::Find(world_))
    (type == AdType::Interstitial ? ads->onInterstitialLoadFailed : ads->onRewardedLoadFailed).Raise();
}

void MediationSdk::OnAdDisplayFailed(const std::string& unitId, const AdError& error) {
  const AdType type = TypeOf(unitId);
  if (type == AdType::Banner) return;
  engine::Log::Info(fmt::format("MediationSdk: an ad could not be shown: {}", error.message));
  // A failure of some other unit must not end the show on screen. For the current one, onClosed is
  // taken out before EndShow clears it, and it runs once IsShowing is false, so it may start
  // another show.
  if (unitId == showingUnit_) {
    EventCounters::Of(world_).Add("adsFailed");
    Action onClosed = std::move(_onAdClosed);
    EndShow();
    if (onClosed) onClosed();
  }
  Load(type);
}

void MediationSdk::OnAdDisplayed(const std::string& unitId) {
  if (unitId == showingUnit_) EventCounters::Of(world_).Add("adsShown");
}

void MediationSdk::OnAdRewardReceived(const std::string& unitId) {
  // A reward counts only for the unit on screen, only for a rewarded video and only once per show,
  // so late or repeated reports pay nothing.
  if (unitId != showingUnit_ || TypeOf(unitId) != AdType::RewardedVideo || rewardSeen_) return;
  rewardSeen_ = true;
  EventCounters::Of(world_).Add("adsCompleted");
  // The ad is still up while this callback runs, so a Show started from it is refused. onClosed
  // waits for OnAdHidden.
  RunOnce(_onAdCompleted);
}

void MediationSdk::OnAdHidden(const std::string& unitId) {
  const AdType type = TypeOf(unitId);
  if (type == AdType::Banner) return;
  if (unitId == showingUnit_) {
    // Take both out first: a callback may start the next show.
    Action onCompleted = std::move(_onAdCompleted);
    Action onClosed = std::move(_onAdClosed);
    const bool rewarded = type == AdType::RewardedVideo;
    // The flag is copied before the callbacks run, because a Show started from one of them resets
    // it.
    const bool earned = rewardSeen_;
    EndShow();
    if (rewarded) {
      // With a length of 15 seconds, closing at 6 counts as closed early and runs only onClosed.
      // After a full run, onCompleted has already been called by the reward event, and onClosed
      // follows here.
      if (!earned) EventCounters::Of(world_).Add("adsClosedEarly");
      if (onClosed) onClosed();
    } else {
      EventCounters::Of(world_).Add("adsCompleted");
      // An interstitial runs one callback at most: onCompleted if the caller gave it, otherwise
      // onClosed.
      if (onCompleted) onCompleted();
      // An interstitial's end is its completion; a caller that gave only onClosed hears it too.
      else if (onClosed) onClosed();
    }
  }
  // The next ad is requested even when the hidden unit was not the current show, so the unit gets
  // loaded again either way.
  Load(type);
}

}  // namespace game
