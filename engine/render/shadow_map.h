// shadow_map.h - the light's shadow map, drawn at the high quality only: a depth picture of
// the island seen along the light, which the mesh shader compares with to leave the sun off
// whatever lies behind something else.
//
//   engine::ShadowMap shadows;                       // the GL context current
//   if (!shadows.Initialise(api)) ...                // no depth texture here (logged): skip it
//   shadows.Begin(lightDirection, lower, upper);     // fits the light's view to those bounds
//   shadows.Cast(vao, vertexCount, model);           // each mesh that throws a shadow
//   shadows.End(framebuffer, viewport);              // back to the frame's own buffer
//   // the mesh program samples Texture() through LightMatrix()
//
// The light's view is fitted to the bounds it is given (the island and what stands on it),
// not to the camera, so panning and zooming never make the shadows' edges crawl; only the
// hour's slow turn of the light moves them. Depth is a 24-bit depth texture with the compare
// mode on, so one filtered tap is a 2 x 2 comparison (GLES 3.0 and WebGL 2 both have it).
// Every GL object belongs to the context current at Initialise(); destroy it while it is.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/platform/gl_api.h"

namespace engine {

// The light's view and projection that holds the box [lower, upper] seen along `direction`
// (the way the light travels): x and y of the result span the box's outline across the
// light, z runs from the box's side nearest the light (-1) to its far side (+1).
glm::mat4 FitLightToBounds(const glm::vec3& direction, const glm::vec3& lower,
                           const glm::vec3& upper);

class ShadowMap {
 public:
  static constexpr int kSize = 1024;  // texels a side: about 3 cm of an island 30 m across

  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // False with an error line when the depth program, texture or buffer can't be made; then
  // Ready() stays false and the caller draws without it.
  bool Initialise(GlApi api);
  bool Ready() const { return framebuffer_ != 0; }

  // Binds the map's buffer, clears it and readies the depth program for Cast().
  void Begin(const glm::vec3& lightDirection, const glm::vec3& lower, const glm::vec3& upper);
  void Cast(uint32_t vertexArray, int vertexCount, const glm::mat4& model);
  // Restores the frame's buffer, viewport and the state the mesh pass expects.
  void End(uint32_t framebuffer, glm::ivec2 viewport);

  // World position to the map: xy its texture coordinates, z the depth to compare.
  const glm::mat4& LightMatrix() const { return lightMatrix_; }
  // How far one texel reaches in the world, for the receiver's offset along its normal.
  float TexelWorldSize() const { return texelWorldSize_; }
  uint32_t Texture() const { return texture_; }

 private:
  void Release();

  uint32_t program_ = 0;
  int lightLocation_ = -1, modelLocation_ = -1;
  uint32_t texture_ = 0;
  uint32_t framebuffer_ = 0;
  glm::mat4 lightMatrix_{1.0f};
  float texelWorldSize_ = 0.0f;
};

}  // namespace engine
