// save_format.cpp - the saved format's changes, oldest first.
#include "game/core/save_format.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace game {

namespace {

// 1 -> 2: the file names its format. Nothing else moves: the trailing income average
// ("player_income_average" and "player_income_seconds", + location suffix) that this
// version adds reads as a fresh average when absent, and the best income rate is kept.
void StampFormatKey(engine::PreferenceStore& /*store*/) {}

constexpr SaveFormatChange kChanges[] = {
    {2, "the format key, and the trailing income average beside the best income rate", &StampFormatKey},
};

static_assert(kChanges[std::size(kChanges) - 1].to == SaveFormat::Current,
              "the last change of the list is the current format");

}  // namespace

std::span<const SaveFormatChange> SaveFormatChanges() { return kChanges; }

int32_t MigrateSaveFormat(engine::PreferenceStore& store) {
  const bool stamped = store.HasKey(SaveFormat::Key);
  int32_t version = stamped ? store.GetInt(SaveFormat::Key, SaveFormat::First) : SaveFormat::First;
  const int32_t found = version;
  if (version > SaveFormat::Current) {
    engine::Log::Error(fmt::format("Save format {} is newer than this build's {}; the file is read as it is",
                                   version, SaveFormat::Current));
    return found;
  }
  if (version < SaveFormat::First) {
    engine::Log::Error(fmt::format("Save key \"{}\" holds {}, no format; read as format {}", SaveFormat::Key,
                                   version, SaveFormat::First));
    version = SaveFormat::First;
  }
  for (const SaveFormatChange& change : kChanges) {
    if (change.to <= version) continue;
    change.apply(store);
    engine::Log::Info(fmt::format("Save format {} -> {}: {}", version, change.to, change.name));
    version = change.to;
  }
  if (!stamped || store.GetInt(SaveFormat::Key, 0) != version) store.SetInt(SaveFormat::Key, version);
  return found;
}

}  // namespace game
