// ads_controller.h - the persistent object that builds the mediation from the settings and
// registers it with the Ads facade; the game's AdsOperations.
//
//   AdsController::Instance(world)->Init();   // the ad-start step of the terms dialog
//
// The SDK key and the unit ids come from content/settings/ads.json (never from code, never
// logged). The consent passed to the network is the stored "GPDR_AdsAllowed" (1 when the
// consent window never asked). The network is the world's (Ads::SetNetworkFactory), else the
// house network.
//
// Authored field: "_isDeveloperMode" (bool): after Init, the mediation's state goes to the log.
#pragma once

#include "engine/object/component.h"
#include "game/core/feature_operations.h"
#include "game/services/ads/ads_settings.h"

namespace game {

class AdsController final : public engine::Component, public AdsOperations {
 public:
  static constexpr std::string_view AdsAllowedKey = "GPDR_AdsAllowed";

  bool _isDeveloperMode = false;

  // The first AdsController of the world (inactive ones too), or null.
  static AdsController* Instance(engine::World& world);

  // Builds and registers the mediation; a second call (or a world whose facade already has
  // one) does nothing.
  void Init();
  UnitID _interstitialUnitId() const { return settings_.interstitialUnit; }
  UnitID _rewardedUnitId() const { return settings_.rewardedUnit; }

  // The stored consent of the player for ads.
  static bool HasUserConsent(engine::World& world);

  // Entry points for interface bindings: they only log what happened.
  void ShowRewardedAd();
  void ShowInterstitialAd();
  void ShowBannerAd();
  void HideBannerAd();
  // The pause and resume hooks around an ad; this game needs neither.
  void StopGame() {}
  void StartGame() {}
  // The consent window's close action; the stored flags are read at the next Init.
  void UpdateGDPRSettings() {}

  // ---- AdsOperations ----
  bool Loaded(AdType type) const override;
  void Show(AdType type, std::function<void()> onCompleted, std::function<void()> onClosed) override;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;

 private:
  AdsSettings settings_;
};

}  // namespace game
