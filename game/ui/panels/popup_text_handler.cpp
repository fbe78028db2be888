// popup_text_handler.cpp - handing out pooled floating texts.
#include "game/ui/panels/popup_text_handler.h"

#include <glm/gtx/norm.hpp>

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/ui/panels/popup_text.h"

namespace game {

// Hands out floating texts from the fixed list that Load fills. AddHit picks a free one, refuses
// points behind the camera, dresses and sizes the label, passes on the timing and activates the
// object. The text then runs by itself and becomes free again by deactivating.
PopupTextHandler* PopupTextHandler::Instance() {
  static engine::SingleInstance<PopupTextHandler> instance;
  return instance.Get();
}

void PopupTextHandler::OnCreate() { MainCamera(); }

// Searches the world again once the cached handle no longer resolves.
engine::Camera* PopupTextHandler::MainCamera() {
  if (engine::Camera* camera = _camera.Get()) return camera;
  engine::Camera* camera = GetWorld().FindFirst<engine::Camera>();
  if (camera) _camera = camera->HandleAs<engine::Camera>();
  return camera;
}

bool PopupTextHandler::IsBehind(const glm::vec3& position) const {
  const engine::Camera* camera = _camera.Get();
  if (!camera) return false;
  const engine::SceneObject& eye = camera->Object();
  // A point exactly level with the eye gives 0 and counts as in front.
  return glm::dot(eye.Forward(), position - eye.Position()) < 0.0f;
}

bool PopupTextHandler::AddHit(const glm::vec3& position, std::string_view text, const glm::vec4& color, int fontSize,
                              float lifeTime) {
  PopupText* free = nullptr;
  for (const engine::Handle<PopupText>& sample : samples) {
    PopupText* candidate = sample.Get();
    // A text switched on under an inactive parent isn't running, but its own flag is set, so it
    // still counts as taken.
    if (candidate && !candidate->IsActiveAndEnabled() && !candidate->Object().ActiveSelf()) {
      free = candidate;
      break;
    }
  }
  if (!free) return false;
  // Has to come before IsBehind, which only reads the cached handle.
  MainCamera();
  if (IsBehind(position)) return false;
  if (engine::Label* label = free->getText()) {
    label->SetFontSize(static_cast<float>(fontSize));
    label->SetText(text);
    label->SetColor(color);
    if (engine::UiTransform* rect = free->getTransform()) {
      const float width = label->PreferredWidth();
      rect->SetSize({width, label->PreferredHeight(width)});
    }
  }
  free->SetOptions(lifeTime, position, true, {color.r, color.g, color.b, 0.0f});
  // SetOptions leaves curTime alone, so a text switched off early would otherwise resume part-way
  // through its life.
  free->curTime = 0.0f;
  free->Object().SetActive(true);
  return true;
}

void PopupTextHandler::Load(engine::Fields& fields) { fields.RefList("samples", samples); }

}  // namespace game
