// expect_near.h - vector comparisons for tests that move things about in 3D.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>

namespace support {

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace support
