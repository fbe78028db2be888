// physics_components.h - registers the scene-file names of the collider components
// ("BoxCollider", "SphereCollider", "GroundCollider"):
//   engine::RegisterPhysicsComponents(registry);
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
