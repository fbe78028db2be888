// settings_keys.cpp - reading the settings with their defaults, and --set's text form.
#include "game/features/settings/settings_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/prefs/preference_store.h"
#include "game/core/properties_keys.h"

namespace game {

namespace {

constexpr int32_t kMaxSeasonOption = 99;  // decoration sets and music themes count from 1

// Both bounds are included. A value outside them is replaced by the fallback, not moved to the
// nearest bound: with a range of 1 to 99 and a fallback of 1, a stored 120 gives 1, not 99.
int32_t InRange(int32_t value, int32_t low, int32_t high, int32_t fallback) {
  return value >= low && value <= high ? value : fallback;
}

// A missing key gives the fallback, but a stored value is on only when it is exactly 1; a stored 2
// reads as off even where the fallback is on.
bool ReadFlag(const engine::PreferenceStore& store, std::string_view key, bool fallback) {
  return store.GetInt(key, fallback ? 1 : 0) == 1;
}

// The whole text must be one number. "12a" stops at the letter and is refused, as are an empty
// text, a leading blank or plus sign, and a number too large for 32 bits.
std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// The match is exact and case-sensitive, so "On" is refused, not read as off.
std::optional<bool> ParseFlag(std::string_view text) {
  if (text == "1" || text == "on" || text == "true" || text == "yes") return true;
  if (text == "0" || text == "off" || text == "false" || text == "no") return false;
  return std::nullopt;
}

struct IntSetting {
  std::string_view name;
  std::string_view key;
  int32_t low, high;
};

// The bounds here repeat the ones in SettingsValues::Read and must change together with them;
// otherwise a value accepted as text could read back as the default. Language is not in the table
// because its upper bound depends on the list passed in.
const IntSetting kIntSettings[] = {
    {"quality", PropertiesKeys::GraphicQuality, 0, kQualityPresetCount - 1},
    {"resolution", PropertiesKeys::ScreenResolution, 0, kResolutionOptionCount - 1},
    {"decoration", PropertiesKeys::Decoration, 1, kMaxSeasonOption},
    {"music", PropertiesKeys::MusicTheme, 1, kMaxSeasonOption},
    {"numbers", SettingsKeys::Numbers, 0, kNumbersOptionCount - 1},
    {"idlefps", SettingsKeys::IdleFps, kIdleFpsMin, kIdleFpsMax},
};

struct FlagSetting {
  std::string_view name;
  std::string_view key;
};

const FlagSetting kFlagSettings[] = {
    {"sound", PropertiesKeys::Volume},
    {"haptics", PropertiesKeys::Taptic},
    {"push", PropertiesKeys::Push},
    {"largetext", SettingsKeys::LargeText},
    {"reducedmotion", SettingsKeys::ReducedMotion},
};

}  // namespace

SettingsValues SettingsValues::Read(const engine::PreferenceStore& store) {
  SettingsValues v;
  // Only the lower bound is checked, as the list of languages is not known here. A stored -3
  // becomes 0, and a number past the end of the list is passed on, so users of the value have to
  // check it.
  v.language = std::max(store.GetInt(PropertiesKeys::Language, SettingsDefaults::Language), 0);
  v.quality = InRange(store.GetInt(PropertiesKeys::GraphicQuality, SettingsDefaults::QualityPreset), 0,
                      kQualityPresetCount - 1, SettingsDefaults::QualityPreset);
  v.resolution = InRange(store.GetInt(PropertiesKeys::ScreenResolution, SettingsDefaults::ScreenResolution), 0,
                         kResolutionOptionCount - 1, SettingsDefaults::ScreenResolution);
  v.decoration = InRange(store.GetInt(PropertiesKeys::Decoration, SettingsDefaults::Decoration), 1,
                         kMaxSeasonOption, SettingsDefaults::Decoration);
  v.music = InRange(store.GetInt(PropertiesKeys::MusicTheme, SettingsDefaults::MusicTheme), 1, kMaxSeasonOption,
                    SettingsDefaults::MusicTheme);
  v.sound = ReadFlag(store, PropertiesKeys::Volume, true);
  v.haptics = ReadFlag(store, PropertiesKeys::Taptic, true);
  v.push = ReadFlag(store, PropertiesKeys::Push, true);
  v.largeText = ReadFlag(store, SettingsKeys::LargeText, false);
  v.reducedMotion = ReadFlag(store, SettingsKeys::ReducedMotion, false);
  v.numbers = InRange(store.GetInt(SettingsKeys::Numbers, 0), 0, kNumbersOptionCount - 1, 0);
  v.idleFps = InRange(store.GetInt(SettingsKeys::IdleFps, SettingsDefaults::IdleFps), kIdleFpsMin, kIdleFpsMax,
                      SettingsDefaults::IdleFps);
  return v;
}

// Any option other than 0 and 1 means full size. ScaledResolution holds the same factors in
// doubles, so a change here belongs there too.
float ResolutionScale(int32_t option) {
  if (option == 0) return 0.45f;
  if (option == 1) return 0.7f;
  return 1.0f;
}

glm::ivec2 ScaledResolution(glm::ivec2 screen, int32_t option) {
  // In doubles: 2400 x 0.7f in floats is 1679.99..., which would truncate a pixel away.
  const double scale = option == 0 ? 0.45 : option == 1 ? 0.7 : 1.0;
  auto side = [scale](int pixels) {
    // The small addition lifts a product that rounding left just under a whole number, so
    // 1679.9999999999998 becomes 1680. It is far too small to push up a real fraction: 1081 x 0.45
    // is 486.45 and stays 486.
    return static_cast<int>(std::floor(static_cast<double>(pixels) * scale + 1e-9));
  };
  return {side(screen.x), side(screen.y)};
}

const std::vector<std::string_view>& SettingNames() {
  // Built on the first call and kept from then on, so the returned reference stays valid. A new
  // row in either table shows up here, and so in the error for unknown names, without further
  // work.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all{"language"};
    for (const IntSetting& s : kIntSettings) all.push_back(s.name);
    for (const FlagSetting& s : kFlagSettings) all.push_back(s.name);
    return all;
  }();
  return names;
}

bool ApplySettingText(engine::PreferenceStore& store, std::string_view name, std::string_view value,
                      const std::vector<std::string>& languages, std::string& error) {
  if (name == "language") {
    // A name from the list is tried before a number. With the languages "en" and "de", both "de"
    // and "1" store 1, while "2" is refused. A refusal fills the error and leaves the store
    // untouched.
    const auto byName = std::find(languages.begin(), languages.end(), value);
    std::optional<int32_t> index;
    if (byName != languages.end()) index = static_cast<int32_t>(byName - languages.begin());
    else index = ParseInt(value);
    if (!index || *index < 0 || *index >= static_cast<int32_t>(languages.size())) {
      error = fmt::format("Setting language={}: not a language of the list ({} of them)", value, languages.size());
      return false;
    }
    store.SetInt(PropertiesKeys::Language, *index);
    return true;
  }
  for (const IntSetting& s : kIntSettings) {
    // The first row with the name decides: it either stores the number or refuses it, and the
    // search does not go on to the flags.
    if (s.name != name) continue;
    const std::optional<int32_t> number = ParseInt(value);
    if (!number || *number < s.low || *number > s.high) {
      error = fmt::format("Setting {}={}: takes a whole number from {} to {}", name, value, s.low, s.high);
      return false;
    }
    store.SetInt(s.key, *number);
    return true;
  }
  for (const FlagSetting& s : kFlagSettings) {
    if (s.name != name) continue;
    const std::optional<bool> flag = ParseFlag(value);
    if (!flag) {
      error = fmt::format("Setting {}={}: takes on or off (1 or 0)", name, value);
      return false;
    }
    // Written as 1 or 0 because ReadFlag takes only 1 as on.
    store.SetInt(s.key, *flag ? 1 : 0);
    return true;
  }
  error = fmt::format("Setting {}: unknown; known are {}", name, fmt::join(SettingNames(), ", "));
  return false;
}

}  // namespace game
