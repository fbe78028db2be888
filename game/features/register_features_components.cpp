// register_features_components.cpp - each feature directory's components, under the names
// scene files give them. A feature adds its own registration function here as it arrives.
#include "game/features/register_features_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/locations/register_locations_components.h"
#include "game/features/production/register_production_components.h"

namespace game {

void RegisterFeaturesComponents(engine::ComponentRegistry& registry) {
  RegisterLocationsComponents(registry);
  RegisterProductionComponents(registry);
}

}  // namespace game
