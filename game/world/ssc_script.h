// ssc_script.h - the screen-space parents of things that float over the island, and the
// world-to-screen sum they share.
//
//   SSCScript::Instance()->AddToCanvas(bar, SSCScript::kIslandLabels);
//   std::optional<glm::vec2> at = SSCScript::Instance()->WorldToCanvas(chest->Position());
//
// Index 0 holds the floating labels of the island (production bars, random rewards, the
// treasure chest), index 1 the HUD's clickable markers of the free-camera mode. An index
// without a parent is logged and the object stays where it is.
//
// WorldToCanvas gives the canvas point (canvas units, origin top-left, y down) over a world
// point as the main camera sees it, or nothing when the point is behind the camera or there
// is no camera; markers that place themselves each frame call it.
//
// Authored fields: "_parentTransforms" (object ids), "camera" (the camera; the world's first
// when not authored).
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace game {

class SSCScript : public engine::Component {
 public:
  static constexpr int kIslandLabels = 0;
  static constexpr int kMarkers = 1;

  std::vector<engine::Handle<engine::SceneObject>> _parentTransforms;
  engine::Handle<engine::Camera> camera;

  static SSCScript* Instance();

  // Re-parents objectToAdd under _parentTransforms[parentID], not keeping its world pose.
  // False (logged) for a missing object or parent.
  bool AddToCanvas(engine::SceneObject* objectToAdd, int parentID);
  // Screen pixels (origin top-left) and the depth along the view of a world point.
  std::optional<glm::vec3> WorldToScreen(const glm::vec3& world);
  // The canvas point over a world point (see the top of the file).
  std::optional<glm::vec2> WorldToCanvas(const glm::vec3& world);

  void Load(engine::Fields& fields) override;

 private:
  engine::Camera* ViewCamera();
};

}  // namespace game
