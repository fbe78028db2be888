// layout_group.h - automatic placement of an object's children: a column or a grid.
//
// A layout group places its active children (in child order, skipping those that ignore
// layout) inside its rectangle less the padding, and sets their anchors to the top-left,
// their size and their position; authored values of those are overwritten. When the
// children take less room than there is, childAlignment says where the block sits. With
// fitHeight the group's own height becomes what its children need (a scroll view's content
// that grows with its rows).
//
// VerticalLayout: one child under the other, `spacing` apart. controlChildWidth stretches
//   each child to the inner width (else it keeps its width and is aligned); controlChildHeight
//   gives each child its preferred height (a label's text height, a nested group's content
//   height; else its own height).
// GridLayout: cells of cellSize, `spacing` (x, y) apart, filled row by row from the
//   top-left; `columns` per row, or as many as fit when 0. Children get the cell size.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class UiTransform;

class LayoutGroup : public Component {
 public:
  // left, top, right, bottom
  const glm::vec4& Padding() const { return padding_; }
  void SetPadding(const glm::vec4& padding);
  UiAlignment ChildAlignment() const { return childAlignment_; }
  void SetChildAlignment(UiAlignment alignment);
  bool FitHeight() const { return fitHeight_; }
  void SetFitHeight(bool fit);

  // The height the children need at this width, padding included.
  virtual float ContentHeight(float width) const = 0;

  void MarkLayoutDirty() { dirty_ = true; }

 protected:
  void OnEnable() final;
  void OnDisable() final;
  // Places the children in `self`'s rectangle.
  virtual void Arrange(UiTransform& self) = 0;
  void LoadGroup(Fields& fields);
  // Anchors the child top-left and gives it this rectangle (relative to the parent's top-left).
  static void Place(UiTransform& child, glm::vec2 topLeft, glm::vec2 size);
  // The height a child would like at a width (see the file comment).
  static float PreferredHeightOf(UiTransform& child, float width);
  // Gives the group's own rectangle this height now (fitHeight).
  static void FitOwnHeight(UiTransform& self, float height);

 private:
  friend class UiSystem;
  friend class UiTransform;

  glm::vec4 padding_{0.0f};
  UiAlignment childAlignment_ = UiAlignment::TopLeft;
  bool fitHeight_ = false;
  bool dirty_ = true;
  bool arranging_ = false;     // children's changes during Arrange don't dirty the group again
  uint64_t childSignature_ = 0;  // which children, in which order, are active
};

class VerticalLayout final : public LayoutGroup {
 public:
  float Spacing() const { return spacing_; }
  void SetSpacing(float spacing);
  bool ControlChildWidth() const { return controlWidth_; }
  void SetControlChildWidth(bool control);
  bool ControlChildHeight() const { return controlHeight_; }
  void SetControlChildHeight(bool control);

  float ContentHeight(float width) const override;
  void Load(Fields& fields) override;

 protected:
  void Arrange(UiTransform& self) override;

 private:
  float spacing_ = 0.0f;
  bool controlWidth_ = true;
  bool controlHeight_ = false;
};

class GridLayout final : public LayoutGroup {
 public:
  glm::vec2 CellSize() const { return cellSize_; }
  void SetCellSize(glm::vec2 size);
  glm::vec2 Spacing() const { return spacing_; }
  void SetSpacing(glm::vec2 spacing);
  int Columns() const { return columns_; }
  void SetColumns(int columns);  // 0: as many as fit
  // Columns used at an inner width.
  int ColumnsAt(float innerWidth) const;

  float ContentHeight(float width) const override;
  void Load(Fields& fields) override;

 protected:
  void Arrange(UiTransform& self) override;

 private:
  glm::vec2 cellSize_{100.0f};
  glm::vec2 spacing_{0.0f};
  int columns_ = 0;
};

}  // namespace engine
