// card_content.h - puts a feature's own controls into a window or popup card.
//
// A template copy can't take children in a scene file, so a feature's window is the card copy
// plus its content as a sibling object that carries this component; at creation the content
// moves into the card's content area ("card" names it, e.g. "shopCard/content") and stretches
// over it. See game/ui/panels/README.md.
#pragma once

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace game {

class CardContent : public engine::Component {
 public:
  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;

 private:
  engine::Handle<engine::SceneObject> card;
  bool stretch_ = true;  // fill the content area (false: keep the authored rectangle)
};

}  // namespace game
