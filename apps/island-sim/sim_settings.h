// sim_settings.h - island-sim's --set KEY=VALUE and the report's "settings" object.
//
//   sim::ApplySettings(store, {"quality=0", "language=German"}, languageNames);  // before the first scene
//   report["settings"] = sim::SettingsReport(world);
//
// A setting that can't be read (no "=", an unknown key, a value out of range) is logged with
// the reason and left out; the others still apply.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class PreferenceStore;
class World;
}  // namespace engine

namespace sim {

// Returns how many were applied.
int ApplySettings(engine::PreferenceStore& store, const std::vector<std::string>& settings,
                  const std::vector<std::string>& languages);
// The language names of the content's language list, in their saved order.
std::vector<std::string> LanguageNames(const std::string& contentDir);
// What is in force: the saved values and what they did (language, render quality and size,
// fog, text scale, tween length, master volume, haptics switch).
nlohmann::json SettingsReport(engine::World& world);

}  // namespace sim
