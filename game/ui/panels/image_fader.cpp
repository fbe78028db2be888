// image_fader.cpp - the fade-in of a shown image.
#include "game/ui/panels/image_fader.h"

#include <algorithm>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/image.h"

namespace game {

// Runs a tween on the alpha of the Image beside it: enabling restarts the fade from zero,
// disabling kills it, and both go through the handle cached by OnCreate and do nothing when it no
// longer resolves.
void ImageFader::OnCreate() {
  if (engine::Image* image = Object().GetComponent<engine::Image>()) _image = image->HandleAs<engine::Image>();
}

void ImageFader::OnEnable() {
  engine::Image* image = _image.Get();
  if (!image) return;
  image->SetAlpha(0.0f);
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  // A tween still aimed at this image would write its alpha alongside the new one.
  tweens.KillTarget(static_cast<const engine::Component*>(image));
  // The default 100 gives about 0.39; anything above 255 is held at 1.
  const float target = std::clamp(_alpha / 255.0f, 0.0f, 1.0f);
  tweens.FadeTo(engine::TweenTarget(static_cast<const engine::Component*>(image)),
                [image] { return image->Alpha(); }, [image](float a) { image->SetAlpha(a); }, target, _duration)
      .SetOwner(Lifetime());
}

void ImageFader::OnDisable() {
  engine::Image* image = _image.Get();
  if (!image) return;
  engine::TweenManager::Of(GetWorld()).KillTarget(static_cast<const engine::Component*>(image));
  image->SetAlpha(0.0f);
}

void ImageFader::Load(engine::Fields& fields) {
  _alpha = fields.Float("_alpha", _alpha);
  _duration = fields.Float("_duration", _duration);
}

}  // namespace game
