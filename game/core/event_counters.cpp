/*
 * Looks the tally up among the world's services and registers an empty one when the lookup misses.
 */
#include "game/core/event_counters.h"

#include <memory>

#include "engine/object/world.h"

namespace game {

EventCounters& EventCounters::Of(engine::World& world) {
  if (EventCounters* counters = world.FindService<EventCounters>()) return *counters;
  return *world.SetService(std::make_unique<EventCounters>());
}

}  // namespace game
