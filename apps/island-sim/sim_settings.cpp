// sim_settings.cpp - --set and the report's settings.
#include "apps/island-sim/sim_settings.h"

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/platform/haptics.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_settings.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"
#include "game/features/settings/settings_keys.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_manager.h"

namespace sim {

// Handles the entries in list order, so when a key appears twice the later entry is applied after
// the earlier one. A rejected entry doesn't stop the loop; a caller can spot rejects by comparing
// the result with settings.size().
int ApplySettings(engine::PreferenceStore& store, const std::vector<std::string>& settings,
                  const std::vector<std::string>& languages) {
  int applied = 0;
  for (const std::string& setting : settings) {
    // Only the first "=" splits: "a=b=c" gives the key "a" and the value "b=c".
    const size_t equals = setting.find('=');
    if (equals == std::string::npos) {
      engine::Log::Error(fmt::format("--set {}: wants KEY=VALUE; ignored", setting));
      continue;
    }
    // Declared inside the loop so that each message belongs to its own setting.
    std::string error;
    // Both views point into `setting` and copy nothing. With "quality=", equals + 1 is the
    // string's length, which substr accepts, so the value is empty.
    if (!game::ApplySettingText(store, std::string_view(setting).substr(0, equals),
                                std::string_view(setting).substr(equals + 1), languages, error)) {
      engine::Log::Error(fmt::format("--set {}; ignored", error));
      continue;
    }
    ++applied;
  }
  return applied;
}

// A list that can't be loaded gives an empty vector, not a failure.
std::vector<std::string> LanguageNames(const std::string& contentDir) {
  std::vector<std::string> names;
  const auto data = game::LocalizationData::LoadFile(
      contentDir + "/localization/" + std::string(game::LocalizationData::kResourceName) + ".json");
  if (data)
    for (const game::LocalizationItem& item : data->localizationItems) names.push_back(item.language);
  return names;
}

nlohmann::json SettingsReport(engine::World& world) {
  nlohmann::json out = nlohmann::json::object();
  const auto* store = world.FindService<engine::PreferenceStore>();
  // Without a store the report is an empty object, so readers can't count on any key.
  if (!store) return out;
  const game::SettingsValues v = game::SettingsValues::Read(*store);
  out["languageIndex"] = v.language;
  out["language"] = game::LocalizationManager::Of(world).Language();
  out["quality"] = v.quality;
  out["resolution"] = v.resolution;
  out["decoration"] = v.decoration;
  out["music"] = v.music;
  out["sound"] = v.sound;
  out["haptics"] = v.haptics;
  out["push"] = v.push;
  out["largetext"] = v.largeText;
  out["reducedmotion"] = v.reducedMotion;
  out["numbers"] = v.numbers;
  out["idlefps"] = v.idleFps;
  // From here on the values come from the running services, not the store, so a saved setting that
  // didn't take effect shows up as a difference: "quality" is the saved value, "renderQuality" the
  // one in force.
  const engine::RenderSettings& render = engine::RenderSettings::Of(world);
  out["renderQuality"] = engine::RenderQualityName(render.quality);
  out["fog"] = render.fogEnabled;
  out["resolutionScale"] = render.resolutionScale;
  // A service the world lacks leaves its key out instead of writing a null.
  if (const auto* device = world.FindService<engine::Device>()) {
    // Worked out from the device's screen and the saved resolution, not read back from a renderer.
    const glm::ivec2 size = game::ScaledResolution(device->ScreenSize(), v.resolution);
    out["renderSize"] = {size.x, size.y};
  }
  if (const engine::UiSystem* ui = engine::UiSystem::Find(world)) out["textScale"] = ui->TextScale();
  if (auto* tweens = world.FindService<engine::TweenManager>()) out["tweenScale"] = tweens->DurationScale();
  if (auto* audio = world.FindService<engine::AudioSystem>())
    out["masterVolume"] = audio->Volume(engine::MixerGroup::Master);
  out["hapticsSwitch"] = engine::Haptics::Of(world).Enabled();
  return out;
}

}  // namespace sim
