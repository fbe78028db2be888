// full_location.h - location 1 with everything bought, for the benchmarks that measure it.
//
//   game::GameApp app(options);
//   if (!bench::LoadFullLocation(app)) state.SkipWithError("location 1 did not load");
#pragma once

#include <cstdint>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/ui/label.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"

namespace bench {

inline constexpr double kFrame = 1.0 / 60.0;

// The start-up scene brings the wallet and loads the location, which gives the key prefixes;
// the second load has every part and line at its maximum (all stages shown).
inline bool LoadFullLocation(game::GameApp& app) {
  if (!app.Start()) return false;
  for (int i = 0; i < 330; ++i) app.Frame(kFrame);  // the start-up screen's 4.2 s
  if (app.Scenes().ActiveSceneName() != "location1") return false;
  engine::PreferenceStore& store = app.Prefs();
  std::vector<game::GroupController*> lines;
  app.World().FindAll(lines, true);
  for (const game::GroupController* line : lines) store.SetInt(line->_prefsKey + "level", line->maxLevel);
  std::vector<game::LevelPartHandler*> parts;
  app.World().FindAll(parts, true);
  for (const game::LevelPartHandler* part : parts) store.SetInt(part->_prefsKey + "level", part->maxLevel);
  if (!app.Scenes().LoadScene("location1")) return false;
  for (int i = 0; i < 600; ++i) app.Frame(kFrame);  // settle: starts, first offer, load routine
  return true;
}

// Every label's text in one number, to tell frames in which some text changed.
inline uint64_t TextSignature(engine::World& world, std::vector<engine::Label*>& labels) {
  labels.clear();
  world.FindAll(labels);
  uint64_t hash = 1469598103934665603ull;
  for (const engine::Label* label : labels)
    for (const char c : label->Text()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

}  // namespace bench
