// register_features_components.cpp - each feature directory's components, under the names
// scene files give them. A feature adds its own registration function here as it arrives.
#include "game/features/register_features_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/locations/register_locations_components.h"
#include "game/features/random_rewards/register_random_rewards_components.h"
#include "game/features/treasure/register_treasure_components.h"

namespace game {

void RegisterFeaturesComponents(engine::ComponentRegistry& registry) {
  RegisterLocationsComponents(registry);
  RegisterRandomRewardsComponents(registry);
  RegisterTreasureComponents(registry);
}

}  // namespace game
