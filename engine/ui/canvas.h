// canvas.h - the root of an interface: a reference-sized surface scaled to the screen.
//
// The interface is authored for a reference size (1080 x 1920 portrait). On a screen of
// another size the canvas scales by one factor, screen pixels per canvas unit:
//   Fit          the smaller of width / reference width and height / reference height, so
//                the whole reference area is on screen (the default)
//   MatchWidth   width / reference width
//   MatchHeight  height / reference height
// The canvas then covers the whole screen: Size() = screen size / Scale(), so on a wider
// screen it is wider than the reference and stretched anchors use the extra room.
// A canvas may also name a landscape reference (landscapeReferenceSize, e.g. 2560 x 1440): on a
// screen wider than tall it is fitted instead, so a landscape window is not laid out on the
// tall portrait reference and shrunk by its shorter side (text would come out at about half the
// size it has on a phone held upright). Landscape() says which one the last layout used; the
// objects with a LandscapeLayout under the canvas move to their landscape places then.
// A canvas of centred cards (windows, popups) names the portrait width and the height its
// tallest card needs (e.g. 1080 x 1656): on a wide screen its cards are then fitted by
// height, larger than the tall reference would give, and never smaller than it.
// Canvases draw in SortOrder (then in order of creation); the higher one is on top and
// gets pointer events first. A Canvas inside another canvas's tree is an ordinary object.
// Losing focus releases every pointer held on the interface.
#pragma once

#include <glm/glm.hpp>

#include "engine/object/component.h"

namespace engine {

enum class CanvasScaleMode { Fit, MatchWidth, MatchHeight };

class Canvas final : public Component {
 public:
  static constexpr glm::vec2 kReferenceSize{1080.0f, 1920.0f};

  glm::vec2 ReferenceSize() const { return referenceSize_; }
  void SetReferenceSize(glm::vec2 size);
  CanvasScaleMode ScaleMode() const { return scaleMode_; }
  void SetScaleMode(CanvasScaleMode mode);
  // Zero (the default): no landscape layout, the reference is used on every screen.
  glm::vec2 LandscapeReferenceSize() const { return landscapeReferenceSize_; }
  void SetLandscapeReferenceSize(glm::vec2 size);
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int order) { sortOrder_ = order; }

  // As of the last layout.
  float Scale() const { return scale_; }
  glm::vec2 Size() const { return size_; }
  bool Landscape() const { return landscape_; }
  // Whether a screen of this size gets the landscape reference.
  bool LandscapeFor(glm::vec2 screenSize) const;
  // The scale on a screen of this size (the landscape reference's when LandscapeFor).
  float ScaleOn(glm::vec2 screenSize) const;

  static float ScaleFor(glm::vec2 screenSize, glm::vec2 referenceSize, CanvasScaleMode mode);

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFocus(bool focused) override;

 private:
  friend class UiSystem;

  glm::vec2 referenceSize_ = kReferenceSize;
  glm::vec2 landscapeReferenceSize_{0.0f};
  CanvasScaleMode scaleMode_ = CanvasScaleMode::Fit;
  int sortOrder_ = 0;
  float scale_ = 1.0f;
  glm::vec2 size_ = kReferenceSize;
  bool landscape_ = false;  // as of the last layout
  uint64_t order_ = 0;  // registration order, the tie-breaker for equal sort orders
};

}  // namespace engine
