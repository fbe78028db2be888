// ui_transform.h - the rectangle of one UI object: anchors, pivot, position and size.
//
// Every object of the interface has a UiTransform (the other UI components add one when it is
// missing). Its rectangle is worked out from the parent's rectangle, top-down, by the
// UiSystem, and only again after something changed:
//
//   anchorMin, anchorMax  points of the parent's rectangle, in 0..1 of its size; (0, 0) is
//                         the parent's top-left, (1, 1) its bottom-right (y grows downwards)
//   pivot                 the point of this rectangle, in 0..1 of its size, that sits at the
//                         anchored position (and that scaling and rotation turn around)
//   anchoredPosition      from the anchor point (between the two anchors, weighted by the
//                         pivot) to the pivot, in canvas units
//   sizeDelta             the size minus the distance between the anchors: with both anchors
//                         equal it is simply the size; with stretched anchors it grows or
//                         shrinks the stretched span
//   offsets               the same thing said as corner offsets from the anchors
//                         (offsetMin = top-left, offsetMax = bottom-right); SetOffsets() turns
//                         them into anchoredPosition and sizeDelta
//
// On top of the layout the object's own SceneObject pose applies when drawing and hit
// testing: its local position (x, y, canvas units) moves it, its local scale (x, y) and its
// rotation about z (positive: clockwise on screen) turn and scale it around the pivot, for
// the whole subtree. Layout never reads them, so a "pop" animation doesn't shake the rows
// below. Sibling order is draw order: later children are drawn over earlier ones and are
// hit first.
//
// Rect(), ToScreen() and the screen reads are as of the last layout (UiSystem::UpdateLayout,
// which every frame's build and every pointer event runs first).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class Canvas;
class LayoutGroup;
class OpacityGroup;
class ScrollView;
class SceneObject;
class UiGraphic;
class UiInteractive;
class WorldAnchor;

class UiTransform final : public Component {
 public:
  // The UiTransform of an object, added when it has none.
  static UiTransform& Of(SceneObject& object);
  // The UiTransform of an object, or null.
  static UiTransform* Find(const SceneObject& object);

  // ---- layout inputs ----
  glm::vec2 AnchorMin() const { return anchorMin_; }
  glm::vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMin(glm::vec2 anchor);
  void SetAnchorMax(glm::vec2 anchor);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  glm::vec2 Pivot() const { return pivot_; }
  void SetPivot(glm::vec2 pivot);
  glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(glm::vec2 position);
  glm::vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(glm::vec2 sizeDelta);
  glm::vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  glm::vec2 OffsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
  void SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);
  // Fills the parent (anchors 0..1, no offsets).
  void Stretch(glm::vec2 offsetMin = glm::vec2(0.0f), glm::vec2 offsetMax = glm::vec2(0.0f));
  // Sets sizeDelta so that the rectangle gets this size in the parent as last laid out.
  void SetSize(glm::vec2 size);
  void SetWidth(float width);
  void SetHeight(float height);
  // Layout groups skip an object that ignores layout (an overlay, a badge).
  bool IgnoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool ignore);
  // Hidden objects are laid out but neither drawn nor hit (a world anchor behind the camera).
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // ---- results of the last layout ----
  const UiRect& Rect() const { return rect_; }  // canvas units, before the object's pose
  glm::vec2 Size() const { return rect_.Size(); }
  const Affine2& ToScreen() const { return toScreen_; }
  UiRect ScreenRect() const;           // bounding box on screen, pixels
  glm::vec2 ScreenPosition() const;    // the pivot on screen, pixels
  // Moves anchoredPosition so that the pivot lands on this screen point (pixels).
  void SetScreenPosition(glm::vec2 screenPoint);
  glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;  // layout coordinates
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;
  float Alpha() const { return alpha_; }  // product of the opacity groups from the canvas down
  // Active, laid out under a canvas, not hidden (nor any parent) and not faded out.
  bool IsVisible() const;
  Canvas* RootCanvas() const;
  UiTransform* ParentTransform() const;

  // Asks for this rectangle (and its parent's layout group) to be worked out again.
  void MarkDirty();

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class UiSystem;
  friend class UiGraphic;
  friend class UiInteractive;
  friend class OpacityGroup;
  friend class LayoutGroup;
  friend class ScrollView;
  friend class WorldAnchor;
  friend class Canvas;

  void ComputeRect(const UiRect& parentRect);
  Affine2 LocalMap() const;
  // The map of the parent as it would be now, walking up (for world anchors).
  Affine2 ParentMapNow() const;
  void NotifyParentLayout();

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};
  bool ignoreLayout_ = false;
  bool hidden_ = false;

  // Worked out by the UiSystem.
  UiRect rect_;
  UiRect parentRect_;                    // the parent's rectangle it was computed from
  Affine2 toScreen_;
  UiRect clip_{0.0f, 0.0f, 1e9f, 1e9f};  // clip of the parents (scroll views), screen pixels
  glm::vec2 scrollOffset_{0.0f};         // set by a scroll view on its content
  float alpha_ = 1.0f;
  bool groupsInteractable_ = true;       // no non-interactable opacity group above (or here)
  bool dirty_ = true;
  bool laidOut_ = false;                 // reached by a layout pass under a canvas
  uint64_t visitedPass_ = 0;             // the last drawing pass that reached it
  const SceneObject* lastParent_ = nullptr;

  // The other UI components of the object register here while they are enabled.
  std::vector<UiGraphic*> graphics_;
  std::vector<UiInteractive*> interactives_;
  OpacityGroup* group_ = nullptr;
  LayoutGroup* layout_ = nullptr;
  ScrollView* scroll_ = nullptr;
  WorldAnchor* anchor_ = nullptr;
  Canvas* canvas_ = nullptr;
};

}  // namespace engine
