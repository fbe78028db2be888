// house_ad_network.h - our own ad network: full-screen promotional cards for the game's
// locations. It needs no internet and no SDK.
//
//   load    answers after "loadDelay" real seconds; a share "fillRate" of loads find an ad,
//           the rest answer "no fill"
//   show    the card "HouseAd" comes up on its own top-most canvas in the persistent scene
//           and takes every touch while it is up. "Countdown" counts the seconds down;
//           "CloseButton" appears after "closeDelay" seconds. A rewarded video pays (reward
//           received) only once its "rewardedLength" seconds have run; closed before that
//           it is only hidden. A finished card closes by itself "closeAfterEnd" seconds
//           later.
// Timings, fill rate and the cards come from content/settings/house_ads.json; the card's
// look from the template content/templates/ui/HouseAd.json; its texts from the localization
// tables. Times are real seconds of the world's clock (a paused game still shows its ad).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/random/random.h"
#include "engine/time/routine.h"
#include "game/services/ads/ad_network.h"
#include "game/services/ads/ads_settings.h"

namespace engine {
class World;
class Label;
}  // namespace engine

namespace game {

class HouseAdNetwork;

// The card on screen; made by the network, lives in the persistent scene.
class HouseAdView final : public engine::Component {
 public:
  void Begin(HouseAdNetwork* network, const std::string& unitId, AdNetwork::AdType type, const HouseAdCard& card,
             const HouseAdSettings& settings);
  // The player's close (or the card's own, after the end).
  void Close();
  void Forget() { network_ = nullptr; }
  bool IsShowing() const { return showing_; }

 protected:
  void OnFrame() override;

 private:
  void ShowCountdown(int seconds);
  void Localize();

  HouseAdNetwork* network_ = nullptr;
  std::string unitId_;
  AdNetwork::AdType type_ = AdNetwork::AdType::Interstitial;
  HouseAdCard card_;
  double length_ = 0.0;
  double closeDelay_ = 0.0;
  double closeAfterEnd_ = 0.0;
  double elapsed_ = 0.0;
  bool showing_ = false;
  bool ended_ = false;
  int shownSeconds_ = -1;  // the number on the countdown; its text is set only when it changes
};

class HouseAdNetwork final : public AdNetwork {
 public:
  static constexpr const char* kTemplate = "ui/HouseAd";

  explicit HouseAdNetwork(engine::World& world);
  HouseAdNetwork(engine::World& world, HouseAdSettings settings);
  ~HouseAdNetwork() override;

  void Initialize(std::string_view sdkKey, bool hasUserConsent, std::function<void()> onInitialized) override;
  void SetListener(AdNetworkListener* listener) override { listener_ = listener; }
  void Load(const std::string& unitId, AdType type) override;
  bool IsReady(const std::string& unitId) const override;
  void Show(const std::string& unitId) override;

  const HouseAdSettings& Settings() const { return settings_; }
  // Called by the view.
  void Rewarded(const std::string& unitId);
  void Hidden(const std::string& unitId);

 private:
  engine::Routine LoadRoutine(std::string unitId);
  HouseAdView* View();

  engine::World& world_;
  HouseAdSettings settings_;
  AdNetworkListener* listener_ = nullptr;
  std::vector<std::string> ready_;                 // units with a loaded card
  std::vector<std::pair<std::string, AdType>> kinds_;  // every unit asked for, with its kind
  std::vector<engine::RoutineHandle> routines_;
  engine::Handle<HouseAdView> view_;
  engine::Random random_{0x40A5E};
  size_t nextCard_ = 0;
};

}  // namespace game
