/*
 * Draws depth as seen along the light into a square texture that a later pass can compare against.
 * After Initialise has made the GL objects, a pass runs Begin, then Cast for each mesh, then End;
 * Cast relies on the program and framebuffer that Begin bound. FitLightToBounds supplies the
 * orthographic matrix, which Begin uses for drawing and also keeps, shifted to 0..1, in
 * lightMatrix_ for sampling.
 */
#include "engine/render/shadow_map.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log/log.h"
#include "engine/render/gl_program.h"

namespace engine {

namespace {

// Depth only: the fragment shader writes nothing, the depth test does the work.
const char* const kDepthVertexShader = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLight;
uniform mat4 uModel;
void main() {
  gl_Position = uLight * (uModel * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragmentShader = R"(
void main() {
}
)";

}  // namespace

// Measures the box along the light's own axes and scales that extent to -1..1. For a light
// straight down and a box from y 0 to y 4, depth along forward runs from -4 at the top to 0 at the
// bottom; centre is -2 and half is 2, so the top lands on -1 and the bottom on +1.
glm::mat4 FitLightToBounds(const glm::vec3& direction, const glm::vec3& lower,
                           const glm::vec3& upper) {
  const glm::vec3 forward = glm::length(direction) > 0.0f ? glm::normalize(direction)
                                                          : glm::vec3(0.0f, -1.0f, 0.0f);
  // Any direction across the light will do; this one is never parallel to it.
  const glm::vec3 hint = std::abs(forward.y) > 0.9f ? glm::vec3(0.0f, 0.0f, 1.0f)
                                                     : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 right = glm::normalize(glm::cross(hint, forward));
  // Already of unit length, since forward and right are perpendicular unit vectors.
  const glm::vec3 up = glm::cross(forward, right);
  glm::vec3 low(std::numeric_limits<float>::max());
  glm::vec3 high(std::numeric_limits<float>::lowest());
  // Bits 0, 1 and 2 choose the upper x, y and z: corner 5 is (upper.x, lower.y, upper.z).
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p{corner & 1 ? upper.x : lower.x, corner & 2 ? upper.y : lower.y,
                      corner & 4 ? upper.z : lower.z};
    const glm::vec3 seen{glm::dot(p, right), glm::dot(p, up), glm::dot(p, forward)};
    low = glm::min(low, seen);
    high = glm::max(high, seen);
  }
  const glm::vec3 centre = (low + high) * 0.5f;
  // A flat box can have no extent along an axis; the minimum keeps the divisions below away from
  // zero.
  const glm::vec3 half = glm::max((high - low) * 0.5f, glm::vec3(1e-3f));
  glm::mat4 m(1.0f);
  const glm::vec3 axes[3] = {right, up, forward};
  for (int row = 0; row < 3; ++row) {
    // glm indexes the column first, so each axis fills a row, and multiplying a point gives
    // (dot(p, axis) - centre) / half.
    for (int column = 0; column < 3; ++column) m[column][row] = axes[row][column] / half[row];
    m[3][row] = -centre[row] / half[row];
  }
  return m;
}

ShadowMap::~ShadowMap() { Release(); }

// The names go back to 0, so the destructor running after a failed Initialise deletes nothing
// twice and Ready() reports false.
void ShadowMap::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (program_) glDeleteProgram(program_);
  framebuffer_ = texture_ = program_ = 0;
}

bool ShadowMap::Initialise(GlApi api) {
  program_ = LinkProgram(api, kDepthVertexShader, kDepthFragmentShader, "shadow map's depth");
  if (!program_) {
    Log::Error("Renderer: the shadow map's depth program does not build; drawing without it");
    Release();
    return false;
  }
  lightLocation_ = glGetUniformLocation(program_, "uLight");
  modelLocation_ = glGetUniformLocation(program_, "uModel");

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a compared depth texture blends four comparisons: a soft edge for
  // the price of one tap.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling now returns a comparison instead of a depth: 1 where the reference is at or nearer
  // than the stored depth, 0 where something lies in front.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);

  // The caller's framebuffer may not be 0, so its binding is remembered and put back before the
  // result is judged.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // There is no colour attachment, so drawing and reading colour are both switched off.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  const GLenum error = glGetError();
  if (!complete || error != GL_NO_ERROR) {
    Log::Error(fmt::format("Renderer: no depth texture for the shadow map (GL error 0x{:x}); "
                           "drawing without it", error));
    Release();
    return false;
  }
  return true;
}

void ShadowMap::Begin(const glm::vec3& lightDirection, const glm::vec3& lower,
                      const glm::vec3& upper) {
  const glm::mat4 light = FitLightToBounds(lightDirection, lower, upper);
  // Clip space [-1, 1] to the texture's [0, 1], depth included.
  glm::mat4 bias(0.5f);
  // The diagonal halves each axis and this column adds a half: -1 becomes 0 and +1 becomes 1. The
  // last entry stays 1 to leave w unchanged.
  bias[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
  lightMatrix_ = bias * light;
  // A row's length is 1 / half, so 2 divided by it is the full width in world units. The wider
  // side counts: 30 units over 1024 texels is about 0.03 a texel.
  const float across = std::max(2.0f / glm::length(glm::vec3(light[0][0], light[1][0], light[2][0])),
                                2.0f / glm::length(glm::vec3(light[0][1], light[1][1], light[2][1])));
  texelWorldSize_ = across / static_cast<float>(kSize);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kSize, kSize);
  // glClear leaves depth untouched while depth writes are masked, so this must come first.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both sides cast: leaves and the island's open skirt have only one. The offset keeps a
  // lit face from shadowing itself.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Positive values push the stored depth away from the light, the first in proportion to the
  // face's slope, the second by a constant.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(program_);
  glUniformMatrix4fv(lightLocation_, 1, GL_FALSE, glm::value_ptr(light));
}

// Vertices are drawn unindexed, three to a triangle, with the position expected at attribute 0.
void ShadowMap::Cast(uint32_t vertexArray, int vertexCount, const glm::mat4& model) {
  glUniformMatrix4fv(modelLocation_, 1, GL_FALSE, glm::value_ptr(model));
  glBindVertexArray(vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

// Sets fixed state, not values saved by Begin: culling on and GL_LEQUAL, with depth test and
// writes left on. The depth program stays bound, so the next pass must choose its own.
void ShadowMap::End(uint32_t framebuffer, glm::ivec2 viewport) {
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, viewport.x, viewport.y);
}

}  // namespace engine
