// euler.h - the game's Euler-angle convention, in one place.
//
// Roll about z first, then pitch about x, then yaw about y (so a yaw-only rotation reads back
// as (0, yaw, 0)). Angles are degrees; read-backs are wrapped into [0, 360). Scene objects,
// tweens, flights and animation clips all go through these two functions.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

glm::quat EulerDegreesToRotation(const glm::vec3& degrees);
glm::vec3 RotationToEulerDegrees(const glm::quat& rotation);  // each angle in [0, 360)
float WrapDegrees(float degrees);                              // into [0, 360)

}  // namespace engine
