// look_at_camera.cpp - billboards.
#include "game/world/look_at_camera.h"

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace game {

void LookAtCamera::Load(engine::Fields& f) {
  f.Ref("lookAtCamera", lookAtCamera);
  lookOnlyOnAwake = f.Bool("lookOnlyOnAwake", lookOnlyOnAwake);
}

void LookAtCamera::OnStart() {
  // The search happens once, here; if it finds nothing, Face does nothing until lookAtCamera is
  // set.
  if (!lookAtCamera) lookAtCamera = engine::HandleTo(GetWorld().FindFirst<engine::Camera>());
  Face();
}

void LookAtCamera::OnLateFrame() {
  // OnStart has already turned the object once. The flag is read every frame, so clearing it later
  // starts the continuous turning.
  if (lookOnlyOnAwake) {
    engine::Component::OnLateFrame();  // nothing more to do each frame
    return;
  }
  Face();
}

void LookAtCamera::Face() {
  const engine::Camera* camera = lookAtCamera.Get();
  if (!camera) return;
  const glm::vec3 from = camera->Object().Position();
  const glm::vec3 at = Object().Position();
  // At the same spot as the camera there is no direction to face.
  if (glm::length(at - from) < 1e-5f) return;
  // The camera's position mirrored through the object: camera at z 0 and object at z 5 give a look
  // point at z 10.
  Object().LookAt(at + (at - from));
}

}  // namespace game
