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

glm::mat4 Camera::Projection(float aspect) const {
  if (!(aspect > 0.0f)) aspect = 1.0f;
  return glm::perspectiveLH_NO(glm::radians(FieldOfViewAt(aspect)), aspect, nearPlane, farPlane);
}

float Camera::FieldOfViewAt(float aspect, float verticalFieldOfView) const {
  if (!(fitAspect > 0.0f) || !(aspect > 0.0f) || aspect >= fitAspect) return verticalFieldOfView;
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
