// tintable.h - what an animation clip needs from something with a colour and an alpha.
//
// Animation clips animate "alpha" and "color" of an object through the first component on it
// that implements this interface (an image, a label, an opacity group, a mesh's tint). The
// animation module knows nothing else about those components, and they need nothing from it.
// Colours are linear RGBA in 0..1.
#pragma once

#include <glm/vec4.hpp>

namespace engine {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual float AnimatedAlpha() const = 0;
  virtual void SetAnimatedAlpha(float alpha) = 0;
  virtual glm::vec4 AnimatedColor() const = 0;
  virtual void SetAnimatedColor(const glm::vec4& color) = 0;
};

}  // namespace engine
