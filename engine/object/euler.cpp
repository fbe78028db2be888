#include "engine/object/euler.h"

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

namespace engine {

float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  // fmod can hand back 360 - epsilon rounded up to exactly 360.
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  // Tiny negative round-off (-1e-6) shows up as 359.99999; call it 0.
  if (360.0f - wrapped < 1e-4f) wrapped = 0.0f;
  return wrapped;
}

glm::vec3 RotationToEulerDegrees(const glm::quat& rotation) {
  float yaw = 0, pitch = 0, roll = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), yaw, pitch, roll);
  return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
          WrapDegrees(glm::degrees(roll))};
}

glm::quat EulerDegreesToRotation(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

}  // namespace engine
