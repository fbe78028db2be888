// ad_button_handler.cpp - following the load events.
#include "game/services/ads/ad_button_handler.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "game/core/event_handler.h"
#include "game/services/ads/ads.h"

namespace game {

// Keeps one button's interactable flag in step with what the Ads facade answers for one ad type.
// Load picks the type, OnCreate finds the button on the same object, and OnEnable sets the flag
// once before subscribing the same check to the load events of that type and to both connection
// events. OnDisable picks its branch from _adType again, so the type must not change while the
// component is enabled.
void AdButtonHandler::Load(engine::Fields& f) {
  const int type = f.Int("_adType", static_cast<int>(_adType));
  // Checked before the cast: -1 or 3 is reported and _adType keeps its earlier value.
  if (type < 0 || type > 2) {
    f.Fail("_adType", "expected 0 (Banner), 1 (Interstitial) or 2 (RewardedVideo)");
    return;
  }
  _adType = static_cast<AdsOperations::AdType>(type);
}

void AdButtonHandler::OnCreate() {
  if (engine::Button* button = Object().GetComponent<engine::Button>()) _button = button->HandleAs<engine::Button>();
  else engine::Log::Error(fmt::format("AdButtonHandler on \"{}\": the object has no button", Object().Name()));
}

void AdButtonHandler::CheckAdState() {
  // Without a button from OnCreate the handle gives null and the check does nothing.
  if (engine::Button* button = _button.Get()) button->SetInteractable(Ads::Of(GetWorld()).Loaded(_adType));
}

void AdButtonHandler::OnEnable() {
  // The events tell only of later changes, so the state at the moment of enabling has to be read
  // here.
  CheckAdState();
  Ads& ads = Ads::Of(GetWorld());
  const auto check = [this] { CheckAdState(); };
  // A Banner matches neither branch: its button follows the connection events alone.
  if (_adType == AdsOperations::AdType::RewardedVideo) {
    loaded_ = ads.onRewardedLoaded.Subscribe(Lifetime(), check);
    loadFailed_ = ads.onRewardedLoadFailed.Subscribe(Lifetime(), check);
  } else if (_adType == AdsOperations::AdType::Interstitial) {
    loaded_ = ads.onInterstitialLoaded.Subscribe(Lifetime(), check);
    loadFailed_ = ads.onInterstitialLoadFailed.Subscribe(Lifetime(), check);
  }
  EventHandler& events = EventHandler::Of(GetWorld());
  online_ = events.onInternetConnection.Subscribe(Lifetime(), check);
  offline_ = events.onInternetConnectionFail.Subscribe(Lifetime(), check);
}

void AdButtonHandler::OnDisable() {
  Ads& ads = Ads::Of(GetWorld());
  if (_adType == AdsOperations::AdType::RewardedVideo) {
    ads.onRewardedLoaded.Unsubscribe(loaded_);
    ads.onRewardedLoadFailed.Unsubscribe(loadFailed_);
  } else if (_adType == AdsOperations::AdType::Interstitial) {
    ads.onInterstitialLoaded.Unsubscribe(loaded_);
    ads.onInterstitialLoadFailed.Unsubscribe(loadFailed_);
  }
  EventHandler& events = EventHandler::Of(GetWorld());
  events.onInternetConnection.Unsubscribe(online_);
  events.onInternetConnectionFail.Unsubscribe(offline_);
}

}  // namespace game
