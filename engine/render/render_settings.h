// render_settings.h - the lighting of the 3D scene, a world service.
//
// The sky and time-of-day system writes these every frame; the renderer reads them. Colours
// are linear RGB in 0..1.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct RenderSettings {
  glm::vec3 sunDirection = glm::normalize(glm::vec3(-0.4f, -1.0f, -0.3f));  // light travels along
  glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
  float sunIntensity = 1.0f;
  glm::vec3 ambientColor{0.45f, 0.5f, 0.6f};
  glm::vec3 skyColor{0.53f, 0.78f, 0.95f};
  bool fogEnabled = true;
  glm::vec3 fogColor{0.7f, 0.85f, 0.95f};
  float fogStart = 40.0f;
  float fogEnd = 160.0f;
};

}  // namespace engine
