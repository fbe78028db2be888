// motion_components.h - registers the scene-file names of the animation, camera, sky and
// physics components:
//   "Animator", "TouchCamera", "Sky", "BoxCollider", "SphereCollider", "GroundCollider".
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterMotionComponents(ComponentRegistry& registry);

}  // namespace engine
