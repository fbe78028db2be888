/*
 * Registers the animator, touch camera, sky and collider components under fixed names.
 */
#include "engine/anim/motion_components.h"

#include "engine/anim/animator.h"
#include "engine/camera/touch_camera.h"
#include "engine/physics/collider.h"
#include "engine/scene/component_registry.h"
#include "engine/sky/sky.h"

namespace engine {

void RegisterMotionComponents(ComponentRegistry& registry) {
  // The name is given apart from the type, so renaming a class leaves its registered name
  // unchanged.
  registry.Register<Animator>("Animator");
  registry.Register<TouchCamera>("TouchCamera");
  registry.Register<Sky>("Sky");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<GroundCollider>("GroundCollider");
}

}  // namespace engine
