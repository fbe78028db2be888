/*
 * Binds each collider type to a string name, so changing a string breaks scene files that use it.
 */
#include "engine/physics/physics_components.h"

#include "engine/physics/collider.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<GroundCollider>("GroundCollider");
}

}  // namespace engine
