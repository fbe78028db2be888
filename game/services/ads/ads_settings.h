// ads_settings.h - the settings records of advertising and of the terms, read from
// content/settings/: ads.json (SDK key and unit ids), house_ads.json (our own network),
// links.json (the terms and privacy addresses).
//
//   const AdsSettings settings = ReadAdsSettings();
//
// Each reader gives the defaults below for a missing file or field, with one error line that
// names the file and the field; keys and ids never go to the log.
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "game/services/ads/mediation_sdk.h"

namespace game {

struct AdsSettings {
  std::string sdkKey;
  UnitID interstitialUnit;
  UnitID rewardedUnit;
};

// One promotional card of the house network: a location of the game.
struct HouseAdCard {
  std::string titleKey;     // localization key of the big title
  std::string lineKey;      // localization key of the short line under it
  glm::vec4 sky{0.45f, 0.75f, 0.95f, 1.0f};
  glm::vec4 sea{0.15f, 0.5f, 0.8f, 1.0f};
  glm::vec4 land{0.35f, 0.7f, 0.3f, 1.0f};
  glm::vec4 accent{0.95f, 0.6f, 0.17f, 1.0f};  // the sun, and the house on the island
};

struct HouseAdSettings {
  double fillRate = 0.9;            // share of loads that find an ad, 0..1
  double loadDelay = 2.0;           // real seconds a load takes
  double interstitialLength = 5.0;  // seconds an interstitial runs
  double rewardedLength = 15.0;     // seconds a rewarded video runs; its reward needs all of them
  double closeDelay = 5.0;          // seconds before the close button appears
  double closeAfterEnd = 3.0;       // seconds after the end at which the card closes by itself
  std::vector<HouseAdCard> cards;   // at least one (a plain card when the file has none)
};

struct LinkSettings {
  std::string termsUrl;
  std::string privacyUrl;
  std::string storeUrl;    // the game's store page (the settings window's link)
};

// `settingsDir` empty: the content folder's settings/ (ISLAND_CONTENT_DIR).
AdsSettings ReadAdsSettings(const std::string& settingsDir = {});
HouseAdSettings ReadHouseAdSettings(const std::string& settingsDir = {});
LinkSettings ReadLinkSettings(const std::string& settingsDir = {});

}  // namespace game
