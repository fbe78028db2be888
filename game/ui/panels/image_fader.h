// image_fader.h - fades an image in each time it is shown.
//
// Shown: the image's alpha goes from 0 to _alpha / 255 over _duration seconds. Hidden: its
// alpha is 0 at once. Scene fields: "_alpha" (0..255, default 100), "_duration" (1 s). The
// image is the one on this object.
#pragma once

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Image;
}

namespace game {

class ImageFader : public engine::Component {
 public:
  float _alpha = 100.0f;
  float _duration = 1.0f;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Handle<engine::Image> _image;
};

}  // namespace game
