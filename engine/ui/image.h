// image.h - a rectangle of colour or a sprite, optionally with rounded corners and a fill.
//
// Without a sprite the image is flat colour, and cornerRadius (canvas units) rounds its
// corners with anti-aliased edges; a radius of half the shorter side makes a pill or a disc.
// With a sprite (a name in UiSystem::Sprites()) the picture is stretched over the rectangle
// and tinted by the colour; corners are then the sprite's own business. An unknown sprite
// name logs one error and the image draws flat.
//
// Fill shows only part of the image, for bars and dials:
//   Horizontal   from the Left (or Right) edge, fillAmount of the width
//   Vertical     from the Top (or Bottom) edge, fillAmount of the height
//   Radial       a pie around the centre starting at the Top (or Right, Bottom, Left) and
//                going clockwise (or not), fillAmount of the full turn
// An origin that doesn't suit the method falls back to Left (horizontal) or Top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/ui_graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class FillOrigin { Left, Right, Top, Bottom };

class Image final : public UiGraphic {
 public:
  Image() : UiGraphic(true) {}

  const std::string& SpriteName() const { return sprite_; }
  void SetSprite(std::string_view name);
  FillMethod Fill() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1
  FillOrigin Origin() const { return fillOrigin_; }
  void SetFillOrigin(FillOrigin origin) { fillOrigin_ = origin; }
  bool Clockwise() const { return clockwise_; }
  void SetClockwise(bool clockwise) { clockwise_ = clockwise; }
  float CornerRadius() const { return cornerRadius_; }
  void SetCornerRadius(float radius) { cornerRadius_ = radius < 0.0f ? 0.0f : radius; }

  void Load(Fields& fields) override;

 protected:
  void Prepare(UiPassContext& context, UiTransform& node) override;
  void Emit(UiPassContext& context, const UiTransform& node) const override;

 private:
  std::string sprite_;
  FillMethod fillMethod_ = FillMethod::None;
  float fillAmount_ = 1.0f;
  FillOrigin fillOrigin_ = FillOrigin::Top;
  bool clockwise_ = true;
  float cornerRadius_ = 0.0f;

  // The sprite's texel region, found again whenever the sprite atlas changes.
  int spriteX_ = 0, spriteY_ = 0, spriteW_ = 0, spriteH_ = 0;
  bool hasSprite_ = false;
  bool spriteReported_ = false;  // the unknown-name error was logged
  uint64_t spriteVersion_ = 0;   // sprite atlas version it was looked up at
  bool spriteDirty_ = true;
};

}  // namespace engine
