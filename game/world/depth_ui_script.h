// depth_ui_script.h - fades a floating label of the island in and out; hidden when clear.
//
//   label->GetComponent<game::DepthUIScript>()->SetAlpha(0.0f);   // faded out and inactive
//
// The opacity group is the one on the same object (added when there is none). "depth" is an
// authored sort value the label keeps for whoever orders the floating labels.
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class OpacityGroup;
}

namespace game {

class DepthUIScript : public engine::Component {
 public:
  float depth = 0.0f;

  // Sets the group's opacity (0..1) and shows the object exactly when alpha > 0.
  void SetAlpha(float alpha);

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;

 private:
  engine::Handle<engine::OpacityGroup> _group;
};

}  // namespace game
