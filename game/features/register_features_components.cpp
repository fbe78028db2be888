// register_features_components.cpp - each feature directory's components, under the names
// scene files give them. A feature adds its own registration function here as it arrives.
#include "game/features/register_features_components.h"

#include "engine/scene/component_registry.h"

namespace game {

void RegisterFeaturesComponents(engine::ComponentRegistry& registry) { (void)registry; }

}  // namespace game
