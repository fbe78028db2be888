// plane.h - an infinite plane, as the touch camera's reference planes and the ground use it.
//
// A point p is on the plane when Dot(normal, p) + distance == 0, so the ground at height h is
// {normal (0, 1, 0), distance -h} and the vertical plane z = d is {normal (0, 0, -1), distance d}.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/ray.h"

namespace engine {

struct Plane {
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit length
  float distance = 0.0f;

  Plane() = default;
  Plane(const glm::vec3& n, float d) : normal(glm::normalize(n)), distance(d) {}

  // Positive on the side the normal points to.
  float SignedDistance(const glm::vec3& point) const { return glm::dot(normal, point) + distance; }
  glm::vec3 ClosestPoint(const glm::vec3& point) const { return point - normal * SignedDistance(point); }

  // Distance along the ray to the plane, from either side. Empty when the ray runs parallel
  // to the plane or points away from it.
  std::optional<float> Intersect(const Ray& ray) const {
    const float along = glm::dot(normal, ray.direction);
    if (glm::abs(along) < 1e-6f) return std::nullopt;
    const float t = -SignedDistance(ray.origin) / along;
    if (t < 0.0f) return std::nullopt;
    return t;
  }
};

}  // namespace engine
