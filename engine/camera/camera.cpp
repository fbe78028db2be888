/*
 * Turns a camera object's pose and lens settings into view and projection matrices, and converts
 * points between screen pixels and the world with the same two matrices. SetFrame stores the part
 * of the screen to fit; Projection reads it, and WorldToScreen and ScreenPointToRay follow because
 * they go through Projection.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"

namespace engine {

glm::mat4 Camera::View() const {
  const SceneObject& object = Object();
  const glm::vec3 eye = object.Position();
  // Left-handed view: the camera looks down +z of its object.
  return glm::lookAtLH(eye, eye + object.Forward(), object.Up());
}

void Camera::SetFrame(glm::vec2 min, glm::vec2 max) {
  min = glm::clamp(min, glm::vec2(0.0f), glm::vec2(1.0f));
  max = glm::clamp(max, glm::vec2(0.0f), glm::vec2(1.0f));
  // Clamping can empty a frame: x from 1.2 to 1.5 becomes 1 to 1 and falls back to the whole
  // screen. The negated tests also reject NaN.
  if (!(max.x > min.x) || !(max.y > min.y)) {
    min = glm::vec2(0.0f);
    max = glm::vec2(1.0f);
  }
  frameMin_ = min;
  frameMax_ = max;
}

bool Camera::Framed() const { return frameMin_ != glm::vec2(0.0f) || frameMax_ != glm::vec2(1.0f); }

float Camera::FrameAspect(float screenAspect) const {
  const glm::vec2 size = frameMax_ - frameMin_;
  return screenAspect * size.x / size.y;
}

glm::mat4 Camera::Projection(float aspect) const {
  if (!(aspect > 0.0f)) aspect = 1.0f;
  if (!Framed()) return glm::perspectiveLH_NO(glm::radians(FieldOfViewAt(aspect)), aspect, nearPlane, farPlane);
  const float frameAspect = FrameAspect(aspect);
  const glm::mat4 framed =
      glm::perspectiveLH_NO(glm::radians(FieldOfViewAt(frameAspect)), frameAspect, nearPlane, farPlane);
  // Normalized device coordinates of the frame: x -1..1 left to right, y -1..1 bottom to top.
  const glm::vec2 size = frameMax_ - frameMin_;
  glm::mat4 onto(1.0f);
  onto[0][0] = size.x;
  onto[1][1] = size.y;
  // The right half of the screen, x 0.5 to 1, gives scale 0.5 and offset 0.5, so -1..1 lands on
  // 0..1. The y offset has the opposite sign because frames count down from the top.
  onto[3][0] = frameMin_.x + frameMax_.x - 1.0f;
  onto[3][1] = 1.0f - (frameMin_.y + frameMax_.y);
  return onto * framed;
}

float Camera::FieldOfViewAt(float aspect, float verticalFieldOfView) const {
  if (!(fitAspect > 0.0f) || !(aspect > 0.0f) || aspect >= fitAspect) return verticalFieldOfView;
  // Keeps the sideways extent of the view: 50 degrees with fitAspect 0.5625 on a 0.45 screen
  // scales the tangent by 1.25 and gives about 60.5 degrees.
  const float halfTan = std::tan(glm::radians(verticalFieldOfView) * 0.5f) * fitAspect / aspect;
  return std::min(glm::degrees(2.0f * std::atan(halfTan)), 150.0f);
}

glm::vec3 Camera::WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const {
  const glm::vec4 view = View() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = Projection(screenSize.x / screenSize.y) * view;
  if (clip.w == 0.0f) return {0.0f, 0.0f, view.z};
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y, view.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const {
  const glm::vec2 ndc{screenPoint.x / screenSize.x * 2.0f - 1.0f,
                      1.0f - screenPoint.y / screenSize.y * 2.0f};
  const glm::mat4 inverse = glm::inverse(Projection(screenSize.x / screenSize.y) * View());
  // The _NO projection puts the near plane at depth -1 and the far plane at 1, so the ray starts
  // on the near plane, not at the eye.
  glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = glm::vec3(nearPoint);
  ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
  return ray;
}

void Camera::Load(Fields& fields) {
  fieldOfView = fields.Float("fieldOfView", fieldOfView);
  fitAspect = fields.Float("fitAspect", fitAspect);
  nearPlane = fields.Float("nearPlane", nearPlane);
  farPlane = fields.Float("farPlane", farPlane);
}

}  // namespace engine
