// consent_flags.h - the player's stored consent, read by the services that honour it.
//
//   if (!ConsentFlags::AnalyticsAllowed(world)) return;   // nothing sent, nothing logged
//
// Saved keys (integers, 1 is true; a fresh install has both allowed and has never seen the
// consent window): "GPDR_AdsAllowed", "GPDR_AnalyticsAllowed", "GPDR_FirstLaunch".
#pragma once

#include <string_view>

#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "game/core/utility_helper.h"

namespace game {

struct ConsentFlags {
  static constexpr std::string_view AdsAllowedKey = "GPDR_AdsAllowed";
  static constexpr std::string_view AnalyticsAllowedKey = "GPDR_AnalyticsAllowed";
  static constexpr std::string_view FirstLaunchKey = "GPDR_FirstLaunch";

  static bool AdsAllowed(engine::World& world) { return UtilityHelper::SaveStore(world).GetInt(AdsAllowedKey, 1) == 1; }
  static bool AnalyticsAllowed(engine::World& world) {
    return UtilityHelper::SaveStore(world).GetInt(AnalyticsAllowedKey, 1) == 1;
  }
  static bool FirstLaunch(engine::World& world) { return UtilityHelper::SaveStore(world).GetInt(FirstLaunchKey, 1) == 1; }
};

}  // namespace game
