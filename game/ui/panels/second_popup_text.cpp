// second_popup_text.cpp - the tap popup's text and drift.
#include "game/ui/panels/second_popup_text.h"

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "game/core/convert_big_number.h"

namespace game {

// Writes a score as a plus sign and a number, puts the text at its start height and lets it drift
// in a straight line, with StartMotion drawing the drift and OnFrame adding it to the position.
void SecondPopupText::OnCreate() {
  if (engine::Label* label = Object().GetComponentInChildren<engine::Label>(true)) _text = label->HandleAs<engine::Label>();
  numberText_.reserve(24);
  labelText_.reserve(24);
}

void SecondPopupText::StartMotion(int32_t score) {
  if (!_text) OnCreate();  // asked before it was ever shown (a pooled copy)
  if (engine::Label* label = _text.Get()) {
    labelText_.assign("+");
    labelText_.append(ConvertBigNumberToString(numberText_, score));
    label->SetText(labelText_);
  }
  Object().SetLocalPosition({0.0f, kStartHeight, 0.0f});
  engine::Random& random = engine::Random::Default();
  const int a = random.Range(-10, 10);
  const int b = random.Range(-10, 10);
  // With speed 10, draws of 3 and -4 give 30 and -40 canvas units a second, to the right and up;
  // two zeros leave the text standing.
  randomVector = {speed * static_cast<float>(a), speed * static_cast<float>(b)};
  move = true;
}

void SecondPopupText::OnFrame() {
  if (!move) return;
  const float dt = GetWorld().GetClock().DeltaTime();
  glm::vec3 position = Object().LocalPosition();
  position.x += randomVector.x * dt;
  position.y += randomVector.y * dt;
  Object().SetLocalPosition(position);
}

void SecondPopupText::Load(engine::Fields& fields) {
  speed = fields.Float("speed", speed);
  // If the scene turns this on, the text still stays put until StartMotion, as randomVector starts
  // at zero.
  move = fields.Bool("move", move);
}

}  // namespace game
