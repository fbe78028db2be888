// properties_keys.h - the shared names of saved keys, and the per-location key suffix.
//
// These strings are the save format: a player's progress is found under them, so a value here
// is never changed or reused for something else.
//
// Values that exist once per location are saved under a base key followed by a location
// suffix. Two rules are in use; each key's owner says which one it follows:
//   LocationKey("player_coins", 1)        -> "player_coins"     (nothing for location 1,
//   LocationKey("player_coins", 2)        -> "player_coins2"     the number otherwise)
//   NumberedKey("tickets_count", 1)       -> "tickets_count1"   (the number always)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

struct PropertiesKeys {
  // ---- the player's settings ----
  static constexpr std::string_view Language = "uq.settings.language";
  static constexpr std::string_view GraphicQuality = "uq.settings.graphicquality";
  static constexpr std::string_view ScreenResolution = "uq.settings.screenresolution";
  static constexpr std::string_view Decoration = "uq.settings.decoration";
  static constexpr std::string_view MusicTheme = "uq.settings.musictheme";
  static constexpr std::string_view Volume = "uq.settings.volume";
  static constexpr std::string_view Taptic = "uq.settings.taptic";
  static constexpr std::string_view Push = "uq.settings.push";
  // ---- random tasks ----
  static constexpr std::string_view IsRandomTask = "isRandomTask";
  static constexpr std::string_view CurrentRandomTask = "_currentRandomTask";
  static constexpr std::string_view CurrentRandomTaskType = "random_random_taskid";
  static constexpr std::string_view RandomTaskCount = "_currentRandomTaskCounter";
  // ---- versions and sound ----
  static constexpr std::string_view VersionID = "uq.game.versionid";
  // The audio mixer's master volume parameter; a mixer name, not a saved key.
  static constexpr std::string_view AudioMixerMaster = "master";
  // ---- the wallet ----
  static constexpr std::string_view PlayerCoinsCount = "player_coins";          // + LocationSuffix
  static constexpr std::string_view PlayerTicketsCount = "tickets_count";       // + scene number always
  static constexpr std::string_view PlayerNoAdTicketsCount = "player.noadtickets";
  static constexpr std::string_view PlayerDiamondsCount = "player_diamonds";
  static constexpr std::string_view PlayerForcedAd = "useSimpleAd";
  static constexpr std::string_view AcceptTermsOfService = "accept_termsofservice";
};

// The location suffix: empty for scene number 1, the decimal scene number otherwise.
std::string LocationSuffix(int sceneNumber);
// baseKey + LocationSuffix(sceneNumber).
std::string LocationKey(std::string_view baseKey, int sceneNumber);
// baseKey + the decimal scene number, also for scene 1 (the ticket keys use this rule).
std::string NumberedKey(std::string_view baseKey, int sceneNumber);

// LocationKey written into a buffer of its own, for keys read and written every second:
// no allocation unless the key is longer than the buffer.
//   const LocationKeyText key(IncomeAverageKey, currentLevelIndex);
//   store.SetInt(key.View(), 5);
class LocationKeyText {
 public:
  LocationKeyText(std::string_view baseKey, int sceneNumber);
  std::string_view View() const { return long_.empty() ? std::string_view(short_, length_) : long_; }

 private:
  char short_[96];
  size_t length_ = 0;
  std::string long_;  // only for a key that does not fit short_
};

}  // namespace game
