// hits_trigger.h - a floating number where something touched a trigger volume.
//
// When another (non-trigger) collider whose object is on a layer of layerMask, or carries a
// tag of tagList, enters this object's trigger collider, the floating-text pool shows
// `damage` over this object for `duration` seconds, and this object is destroyed. Another
// trigger volume touching it shows nothing and it stays.
//
// Scene fields: "damage", "duration", "color", "fontSize", "tagList", "layerMask" (a bit per
// layer). Needs a trigger collider on the same object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/physics/physics.h"

namespace game {

class HitsTrigger : public engine::Component, public engine::TriggerListener {
 public:
  float damage = 0.0f;
  float duration = 1.0f;
  glm::vec4 color{1.0f};
  int fontSize = 48;
  std::vector<std::string> tagList;
  uint32_t layerMask = 0;

  // Whether a collider counts as a hit.
  bool Matches(const engine::Collider& other) const;

  void OnTriggerEnter(engine::Collider& mine, engine::Collider& other) override;
  void Load(engine::Fields& fields) override;

 private:
  std::string text_;
  bool spent_ = false;  // hit once already; the object goes at the end of the frame
};

}  // namespace game
