/*
 * Binds the Sky type to the name "Sky" in the given registry.
 */
#include "engine/sky/sky_components.h"

#include "engine/sky/sky.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterSkyComponents(ComponentRegistry& registry) {
  registry.Register<Sky>("Sky");
}

}  // namespace engine
