// ads.h - the one road to advertising: the Ads facade of a world and the mediation behind it.
//
//   game::Ads& ads = game::Ads::Of(world);
//   ads.Init(std::make_unique<MediationSdk>(...));   // the first one stays, later ones are dropped
//   if (ads.Loaded(Ads::AdType::RewardedVideo))
//     ads.Show(Ads::AdType::RewardedVideo, [] { pay(); }, [] { clearWatching(); });
//
// Feature code never talks to a network: it asks Loaded and calls Show. Each world has its
// own facade (a world service), so tests that make several worlds never share an ad.
//
// Callback contract of Show(type, onCompleted, onClosed), kept by every mediation:
//   rewarded video watched to the end  onCompleted (the reward), then onClosed
//   rewarded video closed early        onClosed only
//   interstitial                       onCompleted when it goes away
//   not loaded, display failed, or no mediation registered   onClosed only, so a caller that
//                                      set its "watching" flag always hears the end
// Each callback runs at most once; a later or repeated event of the network runs none.
//
// The four load events (interstitial or rewarded, loaded or failed) are signals here: ad
// buttons and the game controller follow them.
#pragma once

#include <functional>
#include <memory>

#include "engine/signal/signal.h"
#include "game/core/feature_operations.h"

namespace engine {
class World;
}

namespace game {

class AdNetwork;

class Ads {
 public:
  using AdType = AdsOperations::AdType;
  using Action = std::function<void()>;

  class IAdsMediation {
   public:
    virtual ~IAdsMediation() = default;
    virtual void Show(AdType adType) = 0;
    virtual void Show(AdType adType, Action onCompleted) = 0;
    virtual void Show(AdType adType, Action onCompleted, Action onClosed) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowDebug() = 0;
    virtual bool Loaded(AdType adType) = 0;
  };

  // Makes the network MediationSdk starts; a world without one gets the house network.
  using NetworkFactory = std::function<std::unique_ptr<AdNetwork>(engine::World&)>;

  explicit Ads(engine::World& world) : world_(world) {}

  // The world's facade, made on first use.
  static Ads& Of(engine::World& world);
  static Ads* Find(const engine::World& world);

  // Registers the mediation unless one is registered already (then `mediation` is dropped).
  void Init(std::unique_ptr<IAdsMediation> mediation);
  IAdsMediation* Mediation() const { return mediation_.get(); }

  void Show(AdType adType);
  void Show(AdType adType, Action onCompleted);
  void Show(AdType adType, Action onCompleted, Action onClosed);
  void HideBanner();
  void ShowDebug();
  // False without reachability or without a mediation.
  bool Loaded(AdType adType) const;

  void SetNetworkFactory(NetworkFactory factory) { networkFactory_ = std::move(factory); }
  // The factory's network, or the house network.
  std::unique_ptr<AdNetwork> MakeNetwork();

  // ---- the network's load events, by unit kind ----
  engine::Signal<> onInterstitialLoaded;
  engine::Signal<> onInterstitialLoadFailed;
  engine::Signal<> onRewardedLoaded;
  engine::Signal<> onRewardedLoadFailed;

 private:
  engine::World& world_;
  std::unique_ptr<IAdsMediation> mediation_;
  NetworkFactory networkFactory_;
};

}  // namespace game
