// popup_text.cpp - a pooled floating text over a world point.
#include "game/ui/panels/popup_text.h"

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace game {

// Moves and fades a floating text on each late frame and switches it off when its time is up.
// SetOptions supplies the life time, world point and colour before the object is activated.
// OnLateFrame then projects the point through the camera, adds the rise, and on the last frame
// clears the counters for the next use.
void PopupText::OnCreate() { getText(); }

engine::Label* PopupText::getText() const {
  if (engine::Label* label = _Text.Get()) return label;
  engine::Label* label = Object().GetComponentInChildren<engine::Label>(true);
  if (label) _Text = label->HandleAs<engine::Label>();
  return label;
}

void PopupText::OnStart() {
  if (engine::Camera* camera = GetWorld().FindFirst<engine::Camera>()) _camera = camera->HandleAs<engine::Camera>();
}

engine::UiTransform* PopupText::getTransform() const { return engine::UiTransform::Find(Object()); }

// Turns the fade off, as a reused text may still have it on; the longer form calls this first and
// then sets its own.
void PopupText::SetOptions(float time, const glm::vec3& hitPos) {
  useFadeColor = false;
  lifeTime = time;
  hitPosition = hitPos;
}

void PopupText::SetOptions(float time, const glm::vec3& hitPos, bool fadeColor, const glm::vec4& clearColor) {
  SetOptions(time, hitPos);
  useFadeColor = fadeColor;
  clear = clearColor;
}

void PopupText::OnLateFrame() {
  const float dt = GetWorld().GetClock().DeltaTime();
  engine::UiTransform* rect = getTransform();
  upPosition.y += speed * dt;
  if (useFadeColor && lifeTime > 0.0f) {
    // With a lifeTime of 2 and curTime at 0.5 the alpha is 0.75.
    const float alpha = 1.0f - curTime / lifeTime;
    clear.a = alpha;
    if (engine::Label* label = getText()) label->SetColor({clear.r, clear.g, clear.b, alpha});
  }
  engine::Camera* camera = _camera.Get();
  engine::UiSystem* ui = engine::UiSystem::Find(GetWorld());
  if (rect && camera && ui) {
    const glm::vec3 screen = camera->WorldToScreen(hitPosition, ui->ScreenSize());
    // Screen y grows downwards: rising is a smaller y.
    rect->SetScreenPosition({screen.x + upPosition.x, screen.y - upPosition.y});
  }
  curTime += dt;
  if (curTime > lifeTime) {
    if (rect) rect->SetAnchoredPosition({0.0f, 0.0f});
    curTime = 0.0f;
    // SetOptions doesn't touch the rise, so without this reset the next showing would start
    // already risen.
    upPosition = {0.0f, 0.0f};
    Object().SetActive(false);
  }
}

void PopupText::Load(engine::Fields& fields) { speed = fields.Float("speed", speed); }

}  // namespace game
