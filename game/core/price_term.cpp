// price_term.cpp - the additive price term shared by level parts and lines.
#include "game/core/price_term.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {

// Gives upgrade rows their state code and keeps one upgrade's price term in step with its saved
// value. Load only reads the store, while Take is the one place that writes the term; Bound goes
// through Take, so a refused amount is never saved. OpenedWithoutTerm relies on an earlier call
// made while the upgrade was locked.
int32_t UpgradeState(bool locked, int32_t level, int32_t maxLevel, bool endless) {
  if (locked) return level > 0 ? 4 : 0;
  if (level <= 0) return 1;
  // At level 10 of 10 this gives 3, or 2 when endless.
  return level < maxLevel || endless ? 2 : 3;
}

void PriceTerm::Load(const engine::PreferenceStore& store, std::string_view key, double startTerm) {
  const double saved = UtilityHelper::GetDouble(store, key, 0.0);
  // The 0.0 fallback passes as usable, so it logs no error, yet the choice at the end treats 0 as
  // no term.
  const bool usable = std::isfinite(saved) && saved >= 0.0;
  if (!usable)
    engine::Log::Error(fmt::format("Saved price term \"{}\" is {}, not an amount; using the start term", key,
                                   UtilityHelper::DoubleToString(saved)));
  const std::string version = store.GetString(PropertiesKeys::VersionID, "0");
  const bool sameVersion = version == engine::Device::AppVersion();
  if (usable && saved > 0.0 && !sameVersion)
    engine::Log::Info(fmt::format("Price term \"{}\" was saved by version {}; version {} starts it afresh", key,
                                  version, engine::Device::AppVersion()));
  // A start term from a damaged best rate stays finite here; the controller's bound of the
  // loaded income takes it again at the end of the first frame.
  if (!std::isfinite(startTerm)) startTerm = std::numeric_limits<double>::max();
  // A saved 50 from this version stays 50; from another version, with a start term of 30, it
  // becomes 30. A negative start term becomes 0.
  value_ = usable && saved > 0.0 && sameVersion ? saved : std::max(startTerm, 0.0);
}

void PriceTerm::Take(engine::PreferenceStore& store, std::string_view key, double value) {
  if (!std::isfinite(value) || value < 0.0) {
    engine::Log::Error(fmt::format("Price term \"{}\" of {} refused; it stays {}", key,
                                   UtilityHelper::DoubleToString(value), UtilityHelper::DoubleToString(value_)));
    return;
  }
  value_ = value;
  UtilityHelper::SetDouble(store, key, value_);
}

bool PriceTerm::Bound(engine::PreferenceStore& store, std::string_view key, double ceiling, double value) {
  // A term equal to the ceiling stays, and so does any term when the ceiling is not-a-number,
  // since that comparison is false.
  if (!(value_ > ceiling)) return false;
  engine::Log::Error(fmt::format("Price term \"{}\" of {} is above anything the income gives ({}); taken again", key,
                                 UtilityHelper::DoubleToString(value_), UtilityHelper::DoubleToString(ceiling)));
  Take(store, key, value);
  return true;
}

bool PriceTerm::OpenedWithoutTerm(bool locked) {
  if (locked) {
    seenLocked_ = true;
    return false;
  }
  // seenLocked_ is never cleared, so this stays true on later open calls until a term above 0 is
  // taken.
  return seenLocked_ && value_ == 0.0;
}

}  // namespace game
