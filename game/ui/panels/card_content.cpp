// card_content.cpp - moving content into its card.
#include "game/ui/panels/card_content.h"

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/ui_transform.h"

namespace game {

void CardContent::OnCreate() {
  engine::SceneObject* area = card.Get();
  // Without an area the content stays under its present parent: the error names the object, and
  // neither the move nor the stretch happens.
  if (!area) {
    engine::Log::Error("CardContent on \"" + Object().Name() + "\": no card content area to move into");
    return;
  }
  Object().SetParent(area, false);
  // Comes after the move, when the content area is already the parent.
  if (stretch_) engine::UiTransform::Of(Object()).Stretch();
}

void CardContent::Load(engine::Fields& fields) {
  fields.Ref("card", card);
  stretch_ = fields.Bool("stretch", stretch_);
}

}  // namespace game
