// ui_graphic.h - the base of everything the interface draws (Image, Label).
//
// A graphic draws its object's rectangle in its colour, multiplied by the tint that a control
// puts on it (a button darkens its graphic while pressed) and by the alpha of the opacity
// groups above it. A graphic that is a raycast target is what pointer hit tests find; the
// event then goes to the nearest control on the same object or above it.
#pragma once

#include "engine/anim/tintable.h"
#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class FontLibrary;
class GlyphAtlas;
class SpriteAtlas;
class UiBatcher;
class UiTransform;

// What a graphic needs while it lays itself out (text) and while it draws.
struct UiPassContext {
  FontLibrary& fonts;
  GlyphAtlas& atlas;
  SpriteAtlas& sprites;
  UiBatcher* batch = nullptr;  // set while drawing
  float canvasScale = 1.0f;    // screen pixels per canvas unit
};

class UiGraphic : public Component, public Tintable {
 public:
  // Animation clips fade and colour images and labels through these.
  float AnimatedAlpha() const override { return Alpha(); }
  void SetAnimatedAlpha(float alpha) override { SetAlpha(alpha); }
  glm::vec4 AnimatedColor() const override { return Color(); }
  void SetAnimatedColor(const glm::vec4& color) override { SetColor(color); }

  const glm::vec4& Color() const { return color_; }
  void SetColor(const glm::vec4& color) { color_ = color; }
  float Alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }
  // Set by controls; multiplies the colour when drawing.
  const glm::vec4& Tint() const { return tint_; }
  void SetTint(const glm::vec4& tint) { tint_ = tint; }

  UiTransform& Transform() const;

 protected:
  explicit UiGraphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

  void OnEnable() final;
  void OnDisable() final;

  // Before drawing, after the rectangle is known (text lays itself out here).
  virtual void Prepare(UiPassContext& /*context*/, UiTransform& /*node*/) {}
  virtual void Emit(UiPassContext& context, const UiTransform& node) const = 0;
  // `localPoint` in layout coordinates; the default is the whole rectangle.
  virtual bool Hit(glm::vec2 localPoint, const UiTransform& node) const;

  // Colour, tint and the groups' alpha together.
  glm::vec4 DrawColor(const UiTransform& node) const;
  void LoadGraphic(Fields& fields);

 private:
  friend class UiSystem;

  glm::vec4 color_{1.0f};
  glm::vec4 tint_{1.0f};
  bool raycastTarget_;
};

}  // namespace engine
