// watched_ads.cpp - the lifetime count of watched videos.
#include "game/core/watched_ads.h"

#include <limits>
#include <memory>

#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "game/core/utility_helper.h"

namespace game {

// Keeps a count of watched videos by reading, raising and rewriting one stored integer; Of
// registers the counter as a world service on first use, so later calls share it.
WatchedAds& WatchedAds::Of(engine::World& world) {
  if (WatchedAds* counter = world.FindService<WatchedAds>()) return *counter;
  return *world.SetService(std::make_unique<WatchedAds>(world));
}

int32_t WatchedAds::All() const {
  const int32_t stored = UtilityHelper::SaveStore(_world).GetInt(Key, 0);
  return stored < 0 ? 0 : stored;
}

int32_t WatchedAds::Add() {
  const int32_t current = All();
  // Stops at the top of the integer range, since one more would overflow.
  const int32_t next = current == std::numeric_limits<int32_t>::max() ? current : current + 1;
  UtilityHelper::SaveStore(_world).SetInt(Key, next);
  return next;
}

}  // namespace game
