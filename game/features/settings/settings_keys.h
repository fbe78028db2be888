// settings_keys.h - the player's device-level settings as saved, their defaults, and the
// names island-sim's --set takes for them.
//
//   const SettingsValues now = SettingsValues::Read(store);      // defaults for missing keys
//   std::string error;
//   if (!ApplySettingText(store, "quality", "0", languages, error)) Log::Error(error);
//   ScaledResolution({1080, 2400}, 1)  ->  {756, 1680}
//
// The keys are shared by every location (no location suffix). Readers elsewhere read the
// store when they need a value (it caches), or follow SettingsManager::Changed().
//
// Quality presets: 0 low, 1 default, 2 high. Day and night runs only above 1 and fog only
// above 0. The game runs on desktops and in the browser, not on small phones, so a first run
// starts at preset 2 (and so sees night fall); the rules for each preset are the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {
class PreferenceStore;
}

namespace game {

struct SettingsKeys {
  // Our own settings beside the shared ones in PropertiesKeys.
  static constexpr std::string_view LargeText = "uq.settings.largetext";          // 0/1: text x1.25
  static constexpr std::string_view ReducedMotion = "uq.settings.reducedmotion";  // 0/1
  static constexpr std::string_view Numbers = "uq.settings.numbers";              // 0 short scale, 1 scientific
  static constexpr std::string_view IdleFps = "uq.settings.idlefps";              // frames a second when idle
};

struct SettingsDefaults {
  static constexpr int32_t Language = 0;
  static constexpr int32_t QualityPreset = 2;
  static constexpr int32_t ScreenResolution = 2;
  static constexpr int32_t Decoration = 1;
  static constexpr int32_t MusicTheme = 1;
  static constexpr int32_t IdleFps = 20;
};

inline constexpr int32_t kQualityPresetCount = 3;
inline constexpr int32_t kResolutionOptionCount = 3;
inline constexpr int32_t kNumbersOptionCount = 2;
inline constexpr int32_t kIdleFpsMin = 1, kIdleFpsMax = 60;
inline constexpr float kLargeTextScale = 1.25f;
inline constexpr float kReducedMotionTweenScale = 0.5f;  // tweens play in half their length

// Everything in force, as read from the store (a value out of its range reads as its default;
// the language index is checked against the list by whoever applies it).
struct SettingsValues {
  int32_t language = SettingsDefaults::Language;
  int32_t quality = SettingsDefaults::QualityPreset;
  int32_t resolution = SettingsDefaults::ScreenResolution;
  int32_t decoration = SettingsDefaults::Decoration;
  int32_t music = SettingsDefaults::MusicTheme;
  bool sound = true;
  bool haptics = true;
  bool push = true;
  bool largeText = false;
  bool reducedMotion = false;
  int32_t numbers = 0;
  int32_t idleFps = SettingsDefaults::IdleFps;

  static SettingsValues Read(const engine::PreferenceStore& store);
};

// The 3D picture's share of the screen for a resolution option: 0.45, 0.7, else 1.
float ResolutionScale(int32_t option);
// The screen scaled by that share, each side truncated to whole pixels.
glm::ivec2 ScaledResolution(glm::ivec2 screen, int32_t option);

// The names --set takes: language, quality, resolution, decoration, music, sound, haptics,
// push, largetext, reducedmotion, numbers, idlefps.
const std::vector<std::string_view>& SettingNames();
// Writes one setting given as text ("quality", "0"; "language", "German" or "2"; "sound",
// "off"). `languages` names the language list in order, for a language given by name.
// False with the reason in `error` for an unknown name or a value out of range; the store is
// then left as it was.
bool ApplySettingText(engine::PreferenceStore& store, std::string_view name, std::string_view value,
                      const std::vector<std::string>& languages, std::string& error);

}  // namespace game
