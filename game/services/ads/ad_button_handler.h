// ad_button_handler.h - keeps an ad button interactable exactly while an ad of its kind can
// be shown.
//
// It looks again whenever the network reports a load of that kind (loaded or failed) and
// whenever the game controller reports that reachability changed, and when it is enabled.
//
// Authored field: "_adType" (0 Banner, 1 Interstitial, 2 RewardedVideo; default 2). The button
// is the one on the same object.
#pragma once

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/signal/signal.h"
#include "game/core/feature_operations.h"

namespace engine {
class Button;
}

namespace game {

class AdButtonHandler final : public engine::Component {
 public:
  AdsOperations::AdType _adType = AdsOperations::AdType::RewardedVideo;

  // Sets the button's interactable state to Ads.Loaded(_adType).
  void CheckAdState();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Handle<engine::Button> _button;
  engine::SubscriptionId loaded_ = 0;
  engine::SubscriptionId loadFailed_ = 0;
  engine::SubscriptionId online_ = 0;
  engine::SubscriptionId offline_ = 0;
};

}  // namespace game
