// second_popup_text.h - the "+123" that jumps out of the tap button.
//
// The HUD spawns one from the pool on every tap (GameUIOperations::PopupAdd), calls
// StartMotion(score) and returns it to the pool after 3 seconds. StartMotion puts it just
// above the button and gives it a random drift; it keeps drifting until the next StartMotion.
//
// Scene fields: "speed" (default 10: canvas units per second per step of the drift draw).
// The label is the first Label among its children (taken at creation).
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Label;
}

namespace game {

class SecondPopupText : public engine::Component {
 public:
  // Where the text starts, from the tap button's centre. Canvas y grows downwards, so "above
  // the button" is negative.
  static constexpr float kStartHeight = -90.0f;

  float speed = 10.0f;
  bool move = false;
  glm::vec2 randomVector{0.0f};  // drift, canvas units per second

  void StartMotion(int32_t score);
  engine::Label* Text() const { return _text.Get(); }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  engine::Handle<engine::Label> _text;
  std::string numberText_;  // reused, so a tap allocates nothing once it has room
  std::string labelText_;
};

}  // namespace game
