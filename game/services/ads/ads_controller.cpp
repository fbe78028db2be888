// ads_controller.cpp - building the mediation.
#include "game/services/ads/ads_controller.h"

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "game/core/utility_helper.h"
#include "game/services/ads/ads.h"

namespace game {

// Builds the world's ad mediation from the settings and then serves as a thin front to the Ads
// facade. Init reads the settings, turns them into ad units and hands a MediationSdk to the
// facade; the show, hide and loaded calls look that facade up each time and keep no ad state here.
AdsController* AdsController::Instance(engine::World& world) { return world.FindFirst<AdsController>(true); }

void AdsController::Load(engine::Fields& f) { _isDeveloperMode = f.Bool("_isDeveloperMode", _isDeveloperMode); }

void AdsController::OnCreate() {
  // It outlives the start-up scene: every location shows its ads.
  GetWorld().MarkPersistent(&Object());
}

bool AdsController::HasUserConsent(engine::World& world) {
  // A missing key reads as 1 and so as consent; any stored value other than 1, such as 0, means no
  // consent.
  return UtilityHelper::SaveStore(world).GetInt(AdsAllowedKey, 1) == 1;
}

void AdsController::Init() {
  engine::World& world = GetWorld();
  Ads& ads = Ads::Of(world);
  // Tested before anything is read or built, so a repeated call leaves settings_ alone and makes
  // no second network.
  if (ads.Mediation()) return;
  settings_ = ReadAdsSettings();
  if (settings_.sdkKey.empty()) engine::Log::Error("AdsController: settings/ads.json gives no SDK key");
  // Both unit ids are read out of settings_, so this must follow the assignment above. No banner
  // unit is listed.
  const std::vector<MediationSdk::AdUnit> units = {{AdType::Interstitial, _interstitialUnitId().androidKey},
                                                   {AdType::RewardedVideo, _rewardedUnitId().androidKey}};
  ads.Init(std::make_unique<MediationSdk>(world, settings_.sdkKey, HasUserConsent(world), units, ads.MakeNetwork()));
  // Has to follow the registration, because the facade drops ShowDebug while it has no mediation.
  if (_isDeveloperMode) ads.ShowDebug();
}

void AdsController::ShowRewardedAd() {
  Ads::Of(GetWorld()).Show(
      AdType::RewardedVideo, [] { engine::Log::Info("Rewarded Ad: Success"); },
      [] { engine::Log::Info("Rewarded Ad: Closed"); });
}

void AdsController::ShowInterstitialAd() {
  // Passes no onClosed, so an interstitial that could not be shown logs nothing here.
  Ads::Of(GetWorld()).Show(AdType::Interstitial, [] { engine::Log::Info("Interstitial Ad: Success"); });
}

void AdsController::ShowBannerAd() { Ads::Of(GetWorld()).Show(AdType::Banner); }
void AdsController::HideBannerAd() { Ads::Of(GetWorld()).HideBanner(); }

bool AdsController::Loaded(AdType type) const { return Ads::Of(GetWorld()).Loaded(type); }

void AdsController::Show(AdType type, std::function<void()> onCompleted, std::function<void()> onClosed) {
  Ads::Of(GetWorld()).Show(type, std::move(onCompleted), std::move(onClosed));
}

}  // namespace game
