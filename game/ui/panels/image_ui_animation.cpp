// image_ui_animation.cpp - the flip-book.
#include "game/ui/panels/image_ui_animation.h"

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"

namespace game {

// Steps through a list of sprite names by counting frames, where _index is the next sprite to set
// and _frame the frames counted since the last change.
void ImageUIAnimation::OnCreate() {
  if (engine::Image* image = Object().GetComponent<engine::Image>()) _image = image->HandleAs<engine::Image>();
}

void ImageUIAnimation::OnEnable() {
  if (_restartOnEnable) _index = 0;
}

void ImageUIAnimation::OnDisable() {
  _index = 0;
  if (engine::Image* image = _image.Get(); image && !_sprites.empty()) image->SetSprite(_sprites.front());
  onDisabled.Raise();
}

void ImageUIAnimation::OnFrame() {
  const int count = static_cast<int>(_sprites.size());
  if (count == 0) return;
  // A finished book that doesn't loop keeps _index at count, so it neither reads past the list nor
  // raises onEnd again until a reset.
  if (!_loop && _index >= count) return;
  // With _spritePerFrame at 6, five calls return here and the sixth changes the picture; 1 or less
  // changes it on every frame.
  if (++_frame < _spritePerFrame) return;
  if (engine::Image* image = _image.Get()) image->SetSprite(_sprites[_index]);
  _frame = 0;
  ++_index;
  if (_index < count) return;
  if (_loop)
    _index = 0;
  else
    onEnd.Raise();
  if (_destroyOnEnd) GetWorld().Destroy(&Object());
}

void ImageUIAnimation::Load(engine::Fields& fields) {
  _restartOnEnable = fields.Bool("_restartOnEnable", _restartOnEnable);
  _loop = fields.Bool("_loop", _loop);
  _destroyOnEnd = fields.Bool("_destroyOnEnd", _destroyOnEnd);
  _spritePerFrame = fields.Int("_spritePerFrame", _spritePerFrame);
  _sprites = fields.Strings("_sprites");
}

}  // namespace game
