// image_ui_animation.h - a flip-book of sprites on an image.
//
// Each picture stays for _spritePerFrame frames (frames, not seconds: the book plays at the
// frame rate, as authored). Looping books start over; a book that doesn't loop stops on its
// last picture and raises onEnd once. With _destroyOnEnd the object goes at the end of the
// first pass, looping or not. Disabling goes back to the first picture and raises onDisabled.
//
// Scene fields: "_restartOnEnable" (true), "_loop" (true), "_destroyOnEnd" (false),
// "_spritePerFrame" (6), "_sprites" (sprite names). The image is the one on this object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace engine {
class Image;
}

namespace game {

class ImageUIAnimation : public engine::Component {
 public:
  bool _restartOnEnable = true;
  bool _loop = true;
  bool _destroyOnEnd = false;
  int _spritePerFrame = 6;
  std::vector<std::string> _sprites;

  engine::Signal<> onEnd;
  engine::Signal<> onDisabled;  // the disable listeners

  int Index() const { return _index; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  engine::Handle<engine::Image> _image;
  int _index = 0;
  int _frame = 0;
};

}  // namespace game
