// ssc_script.cpp - screen-space parents and world-to-screen.
#include "game/world/ssc_script.h"

#include <fmt/format.h>

#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace game {

// Hangs objects under screen-space parents and converts world points into screen and canvas
// points. Callers reach it through Instance. WorldToCanvas builds on WorldToScreen, which gets its
// camera from ViewCamera, so both answer with nothing when the world has no camera.
SSCScript* SSCScript::Instance() {
  static engine::SingleInstance<SSCScript> instance;
  return instance.Get();
}

void SSCScript::Load(engine::Fields& f) {
  f.RefList("_parentTransforms", _parentTransforms);
  f.Ref("camera", camera);
}

bool SSCScript::AddToCanvas(engine::SceneObject* objectToAdd, int parentID) {
  if (!objectToAdd) {
    engine::Log::Error("SSCScript: AddToCanvas was given no object");
    return false;
  }
  // The range is checked before indexing; a bad index and a parent that is gone both end as null
  // and share the error below.
  engine::SceneObject* parent = parentID >= 0 && parentID < static_cast<int>(_parentTransforms.size())
                                    ? _parentTransforms[parentID].Get()
                                    : nullptr;
  if (!parent) {
    engine::Log::Error(fmt::format("SSCScript: no screen-space parent {} for \"{}\" (there are {})", parentID,
                                   objectToAdd->Name(), _parentTransforms.size()));
    return false;
  }
  objectToAdd->SetParent(parent, /*keepWorldPose=*/false);
  return true;
}

engine::Camera* SSCScript::ViewCamera() {
  if (engine::Camera* view = camera.Get()) return view;
  // The camera found is stored in the handle, so the search runs again only when the handle no
  // longer gives one.
  camera = engine::HandleTo(GetWorld().FindFirst<engine::Camera>());
  return camera.Get();
}

std::optional<glm::vec3> SSCScript::WorldToScreen(const glm::vec3& world) {
  const engine::Camera* view = ViewCamera();
  if (!view) return std::nullopt;
  const glm::vec2 screen = engine::UiSystem::Get(GetWorld()).ScreenSize();
  return view->WorldToScreen(world, screen);
}

std::optional<glm::vec2> SSCScript::WorldToCanvas(const glm::vec3& world) {
  const std::optional<glm::vec3> screen = WorldToScreen(world);
  // A depth of zero or less means the point is not in front of the camera, where its x and y would
  // mark a false place.
  if (!screen || screen->z <= 0.0f) return std::nullopt;
  const glm::vec2 size = engine::UiSystem::Get(GetWorld()).ScreenSize();
  const float scale = engine::Canvas::ScaleFor(size, engine::Canvas::kReferenceSize, engine::CanvasScaleMode::Fit);
  // Pixels divided by the scale give canvas units: at scale 2, pixel (300, 200) becomes (150,
  // 100). A scale not above zero is replaced by 1 to avoid a bad division.
  return glm::vec2(screen->x, screen->y) / (scale > 0.0f ? scale : 1.0f);
}

}  // namespace game
