// opacity_group.h - alpha and input switches for a whole subtree.
//
//   alpha        multiplies the alpha of everything drawn below (groups multiply together);
//                at 0 nothing is drawn, but the subtree still takes input unless told not to
//   interactable off: the controls below take presses but don't react (so nothing behind
//                them reacts either)
//   blocksInput  off: the subtree is invisible to hit tests, presses go through to whatever
//                lies under it
#pragma once

#include "engine/anim/tintable.h"
#include "engine/object/component.h"

namespace engine {

class OpacityGroup final : public Component, public Tintable {
 public:
  // Animation clips fade whole panels through the group; it has no colour of its own.
  float AnimatedAlpha() const override { return Alpha(); }
  void SetAnimatedAlpha(float alpha) override { SetAlpha(alpha); }
  glm::vec4 AnimatedColor() const override { return {1.0f, 1.0f, 1.0f, Alpha()}; }
  void SetAnimatedColor(const glm::vec4& color) override { SetAlpha(color.a); }

  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);  // clamped to 0..1
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool BlocksInput() const { return blocksInput_; }
  void SetBlocksInput(bool blocks) { blocksInput_ = blocks; }

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksInput_ = true;
};

}  // namespace engine
