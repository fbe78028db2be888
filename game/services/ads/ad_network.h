// ad_network.h - the ad network behind MediationSdk: what the mediation asks of it and what
// it tells back.
//
//   network.Initialize(sdkKey, hasUserConsent, [this] { OnInitialized(); });
//   network.SetListener(this);                 // events from now on
//   network.Load("0123456789abcdef", Ads::AdType::RewardedVideo);
//   if (network.IsReady(unit)) network.Show(unit);
//
// Two networks answer it: HouseAdNetwork (our own full-screen promotional cards; needs no
// internet) and ScriptedAdNetwork (tests choose every answer). A phone's mediation SDK would
// be a third. Every event names the unit it is about; a network calls its listener only from
// the main thread (from the frame loop, or inside the call that caused the event).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "game/core/feature_operations.h"

namespace game {

// Why a load or a display did not happen.
struct AdError {
  bool noFill = false;  // the network had nothing to show (not a fault)
  std::string message;  // for the log
};

class AdNetworkListener {
 public:
  virtual ~AdNetworkListener() = default;
  virtual void OnAdLoaded(const std::string& unitId) = 0;
  virtual void OnAdLoadFailed(const std::string& unitId, const AdError& error) = 0;
  virtual void OnAdDisplayFailed(const std::string& unitId, const AdError& error) = 0;
  virtual void OnAdDisplayed(const std::string& unitId) = 0;
  // The ad went away (closed by the player, or ended); for every displayed ad exactly once.
  virtual void OnAdHidden(const std::string& unitId) = 0;
  // A rewarded video was watched to the end; comes before its OnAdHidden.
  virtual void OnAdRewardReceived(const std::string& unitId) = 0;
};

class AdNetwork {
 public:
  using AdType = AdsOperations::AdType;

  virtual ~AdNetwork() = default;
  // Starts the network with the SDK key and the player's consent; `onInitialized` runs once
  // when it can load (perhaps inside this call).
  virtual void Initialize(std::string_view sdkKey, bool hasUserConsent, std::function<void()> onInitialized) = 0;
  // Null: nobody listens (events are dropped).
  virtual void SetListener(AdNetworkListener* listener) = 0;
  // Asks for one ad of the unit; answered by OnAdLoaded or OnAdLoadFailed.
  virtual void Load(const std::string& unitId, AdType type) = 0;
  virtual bool IsReady(const std::string& unitId) const = 0;
  // Shows the loaded ad of the unit (it is then no longer ready). A unit with nothing loaded
  // answers OnAdDisplayFailed.
  virtual void Show(const std::string& unitId) = 0;
};

}  // namespace game
