/*
 * Binds the scene-file type name "Animator" to the Animator component class.
 */
#include "engine/anim/anim_components.h"

#include "engine/anim/animator.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Register<Animator>("Animator");
}

}  // namespace engine
