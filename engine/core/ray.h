// ray.h - a half-line in world space: what the camera casts from a screen point and what
// planes and colliders are hit by.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

}  // namespace engine
