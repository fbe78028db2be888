// watched_ads.h - how many rewarded videos the player has ever watched to the end, over all
// locations. One counter with one owner, so the tasks and the analytics never write it over
// each other.
//
//   WatchedAds::Of(world).Add();          // a video paid out (the rewarded tasks call this)
//   WatchedAds::Of(world).All();          // the lifetime count (analytics reads this)
//
// Saved key: "allWatchedAdsCount" (integer, no location suffix). The count lives in the save
// store only, so a second world on the same store (a test) reads what the first one wrote.
// A negative stored value is damage: it reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class World;
}

namespace game {

class WatchedAds {
 public:
  static constexpr std::string_view Key = "allWatchedAdsCount";

  // The world's counter, made on first use.
  static WatchedAds& Of(engine::World& world);

  explicit WatchedAds(engine::World& world) : _world(world) {}

  // One more video watched; returns the new lifetime count.
  int32_t Add();
  int32_t All() const;

 private:
  engine::World& _world;
};

}  // namespace game
