// depth_ui_script.cpp - fading floating labels.
#include "game/world/depth_ui_script.h"

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/opacity_group.h"

namespace game {

void DepthUIScript::Load(engine::Fields& f) { depth = f.Float("depth", depth); }

void DepthUIScript::OnCreate() {
  engine::OpacityGroup* group = Object().GetComponent<engine::OpacityGroup>();
  if (!group) group = Object().AddComponent<engine::OpacityGroup>();
  _group = engine::HandleTo(group);
}

void DepthUIScript::SetAlpha(float alpha) {
  if (engine::OpacityGroup* group = _group.Get()) group->SetAlpha(alpha);
  Object().SetActive(alpha > 0.0f);
}

}  // namespace game
