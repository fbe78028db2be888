/*
 * Ties the scene-file names of the two navigation components to their classes through the
 * registry's Register template.
 */
#include "engine/nav/nav_components.h"

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterNavComponents(ComponentRegistry& registry) {
  registry.Register<NavSurface>("NavSurface");
  registry.Register<NavAgent>("NavAgent");
}

}  // namespace engine
