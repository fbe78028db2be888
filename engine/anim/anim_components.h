// anim_components.h - registers the scene-file names of the animation component ("Animator"):
//   engine::RegisterAnimComponents(registry);
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace engine
