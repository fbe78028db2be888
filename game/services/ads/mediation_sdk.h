// mediation_sdk.h - the mediation behind the Ads facade: starts an ad network once the device
// is online, keeps one interstitial and one rewarded video loaded, and turns the network's
// events into the two callbacks of each Show.
//
//   auto sdk = std::make_unique<MediationSdk>(world, devKey, hasUserConsent,
//       std::vector<MediationSdk::AdUnit>{{AdType::Interstitial, id1}, {AdType::RewardedVideo, id2}},
//       std::move(network));
//   Ads::Of(world).Init(std::move(sdk));
//
// States: waiting for network (the connect routine looks at the device's reachability every
// 3 s of real time) -> starting (the network initializes) -> ready (events connected, units
// loading or loaded). The routine and the reload timers run on VeltranoManager's helper, on
// the world's frame loop: a unit whose load failed is asked again 3 s later, for as long as
// it fails; after a hidden ad or a failed display it is asked again at once.
//
// Every Show ends in the callbacks of the contract in ads.h, once each. The SDK key and the
// unit ids are settings and never go to the log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/time/routine.h"
#include "game/services/ads/ad_network.h"
#include "game/services/ads/ads.h"

namespace engine {
class World;
}

namespace game {

// A unit id per platform; this build plays the android one.
struct UnitID {
  std::string androidKey;
  std::string iosKey;
};

class MediationSdk final : public Ads::IAdsMediation, private AdNetworkListener {
 public:
  using AdType = Ads::AdType;
  using Action = Ads::Action;

  struct AdUnit {
    AdType Type = AdType::Banner;
    std::string Id;
  };

  enum class State { WaitingForNetwork, Starting, Ready };

  static constexpr double kConnectRetry = 3.0;  // real seconds between reachability checks
  static constexpr double kReloadDelay = 3.0;   // real seconds before a failed load is retried

  // For each unit, its type's id is set (a later unit of a type wins). Starts the connect
  // routine at once on the world's persistent helper.
  MediationSdk(engine::World& world, std::string devKey, bool hasUserConsent, const std::vector<AdUnit>& adUnits,
               std::unique_ptr<AdNetwork> network);
  ~MediationSdk() override;

  // ---- Ads::IAdsMediation ----
  void Show(AdType adType) override;
  void Show(AdType adType, Action onCompleted) override;
  void Show(AdType adType, Action onCompleted, Action onClosed) override;
  void HideBanner() override;
  void ShowDebug() override;
  // Banner: always true. An ad type outside the enumeration: false (logged).
  bool Loaded(AdType adType) override;

  void LoadInterstitialAd();
  void LoadRewardedAd();

  State GetState() const { return state_; }
  bool HasUserConsent() const { return _hasUserConsent; }
  AdNetwork& Network() { return *network_; }
  // An ad of this mediation is on screen.
  bool IsShowing() const { return !showingUnit_.empty(); }

 private:
  engine::Routine ConnectRoutine();
  engine::Routine ReloadRoutine(AdType type);
  void OnInitialized();
  void ScheduleReload(AdType type);
  void Run(engine::Routine routine);
  void Load(AdType type);
  const std::string& UnitOf(AdType type) const;
  // The kind of ad a unit id stands for (Banner when it is none of ours).
  AdType TypeOf(const std::string& unitId) const;
  // The show on screen ends: the callbacks still stored are forgotten.
  void EndShow();
  // Runs the callback (if any) after taking it out of its slot.
  static void RunOnce(Action& slot);

  // ---- AdNetworkListener ----
  void OnAdLoaded(const std::string& unitId) override;
  void OnAdLoadFailed(const std::string& unitId, const AdError& error) override;
  void OnAdDisplayFailed(const std::string& unitId, const AdError& error) override;
  void OnAdDisplayed(const std::string& unitId) override;
  void OnAdHidden(const std::string& unitId) override;
  void OnAdRewardReceived(const std::string& unitId) override;

  engine::World& world_;
  std::string _devKey;
  std::string _interstitialUnitId;
  std::string _rewardedUnitId;
  std::string _bannerUnitId;
  bool _hasUserConsent = false;
  // The callbacks of the ad on screen; each is taken out before it runs, so it runs once.
  Action _onAdCompleted;
  Action _onAdClosed;
  std::string showingUnit_;  // the unit of the ad on screen; empty when none
  bool rewardSeen_ = false;  // the ad on screen has paid its reward
  std::unique_ptr<AdNetwork> network_;
  State state_ = State::WaitingForNetwork;
  std::vector<engine::RoutineHandle> routines_;  // on the helper; stopped with this object
};

}  // namespace game
