/*
 * Measures the children of a group and gives each one its rectangle. ContentHeight only adds up
 * heights and moves nothing; Arrange takes the group's rectangle, grows or shrinks it first when
 * fitHeight is on, then passes a rectangle per child to Place. Both walk the children through
 * ForEachPlaced, so what is counted is also what gets placed. The setters move nothing themselves:
 * they raise the dirty flag, and only when the value really changes.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"

namespace engine {

// ---- LayoutGroup -------------------------------------------------------------------------

void LayoutGroup::SetPadding(const glm::vec4& padding) {
  if (padding_ == padding) return;
  padding_ = padding;
  dirty_ = true;
}

void LayoutGroup::SetChildAlignment(UiAlignment alignment) {
  if (childAlignment_ == alignment) return;
  childAlignment_ = alignment;
  dirty_ = true;
}

void LayoutGroup::SetFitHeight(bool fit) {
  if (fitHeight_ == fit) return;
  fitHeight_ = fit;
  dirty_ = true;
}

// The transform's layout_ pointer is how PreferredHeightOf finds a nested group, so a group that
// is not enabled is not measured as one.
void LayoutGroup::OnEnable() {
  UiTransform::Of(Object()).layout_ = this;
  dirty_ = true;
}

void LayoutGroup::OnDisable() {
  // Cleared only while it still points here, so a group that has since taken the slot is not
  // unhooked.
  if (UiTransform* t = UiTransform::Find(Object()); t && t->layout_ == this) t->layout_ = nullptr;
}

// With both anchors on the parent's top-left the sizeDelta is the size itself. The anchored
// position is that of the pivot, hence the added share of the size: topLeft (10, 20), size (100,
// 40) and pivot (0.5, 0.5) give (60, 40).
void LayoutGroup::Place(UiTransform& child, glm::vec2 topLeft, glm::vec2 size) {
  child.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  child.SetSizeDelta(size);
  child.SetAnchoredPosition(topLeft + size * child.Pivot());
}

// A label goes before a nested group when an object has both. A child with neither keeps its own
// height, read from sizeDelta until it has been laid out once.
float LayoutGroup::PreferredHeightOf(UiTransform& child, float width) {
  if (Label* label = child.Object().GetComponent<Label>()) return label->PreferredHeight(width);
  if (child.layout_) return child.layout_->ContentHeight(width);
  return child.laidOut_ ? child.Rect().height : child.SizeDelta().y;
}

void LayoutGroup::FitOwnHeight(UiTransform& self, float height) {
  self.SetSize({self.Rect().width, height});
  // Recomputed at once from the stored parent rectangle, because Arrange reads the new height
  // straight after this call.
  self.ComputeRect(self.parentRect_);
}

namespace {

// The children a group places, in order.
template <class Visit>
void ForEachPlaced(const SceneObject& parent, Visit visit) {
  for (SceneObject* child : parent.Children()) {
    // A skipped child takes no slot, so it leaves no gap and adds no spacing.
    if (!child->ActiveSelf() || child->IsDestroyed()) continue;
    UiTransform* t = UiTransform::Find(*child);
    if (!t || t->IgnoreLayout()) continue;
    visit(*t);
  }
}

// The size a child gets in a parent rectangle from its own anchors and sizeDelta.
glm::vec2 OwnSize(const UiTransform& child, glm::vec2 parentSize) {
  // Anchors 0 to 1 in a parent 300 wide with a sizeDelta of -20 give 280; a sizeDelta of -400
  // gives 0, not a negative size.
  return glm::max((child.AnchorMax() - child.AnchorMin()) * parentSize + child.SizeDelta(), glm::vec2(0.0f));
}

void LoadPadding(Fields& fields, glm::vec4& padding) {
  const nlohmann::json* raw = fields.Raw("padding");
  if (!raw) return;
  if (raw->is_number()) {
    padding = glm::vec4(fields.Float("padding"));
    return;
  }
  const std::vector<float> values = fields.Floats("padding");
  // [10, 20] becomes left 10, top 20, right 10, bottom 20. With another count of values the
  // padding stays as it was.
  if (values.size() == 2)
    padding = {values[0], values[1], values[0], values[1]};
  else if (values.size() == 4)
    padding = {values[0], values[1], values[2], values[3]};
  else
    fields.Fail("padding", "expected a number, [horizontal, vertical] or [left, top, right, bottom]");
}

}  // namespace

void LayoutGroup::LoadGroup(Fields& fields) {
  LoadPadding(fields, padding_);
  if (fields.Has("childAlignment")) {
    // Has no value until ParseAlignment succeeds, so it is copied to the member only then.
    UiAlignment alignment;
    if (ParseAlignment(fields.String("childAlignment"), alignment))
      childAlignment_ = alignment;
    else
      fields.Fail("childAlignment", "expected TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom or BottomRight");
  }
  fitHeight_ = fields.Bool("fitHeight", fitHeight_);
  dirty_ = true;
}

// ---- VerticalLayout ----------------------------------------------------------------------

void VerticalLayout::SetSpacing(float spacing) {
  if (spacing_ == spacing) return;
  spacing_ = spacing;
  MarkLayoutDirty();
}

void VerticalLayout::SetControlChildWidth(bool control) {
  if (controlWidth_ == control) return;
  controlWidth_ = control;
  MarkLayoutDirty();
}

void VerticalLayout::SetControlChildHeight(bool control) {
  if (controlHeight_ == control) return;
  controlHeight_ = control;
  MarkLayoutDirty();
}

// Three children of 40 with spacing 5 and padding 10 above and below need 120 + 10 + 20 = 150.
// Without children the padding alone remains.
float VerticalLayout::ContentHeight(float width) const {
  const glm::vec4& pad = Padding();
  const float inner = std::max(0.0f, width - pad.x - pad.z);
  float total = 0.0f;
  int count = 0;
  ForEachPlaced(Object(), [&](UiTransform& child) {
    const float w = controlWidth_ ? inner : OwnSize(child, {width, 0.0f}).x;
    // The parent height is passed as 0 because it is what is being worked out: a child stretched
    // vertically counts with its sizeDelta only.
    total += controlHeight_ ? PreferredHeightOf(child, w) : OwnSize(child, {width, 0.0f}).y;
    ++count;
  });
  if (count > 1) total += spacing_ * static_cast<float>(count - 1);
  return total + pad.y + pad.w;
}

void VerticalLayout::Arrange(UiTransform& self) {
  const glm::vec4& pad = Padding();
  const glm::vec2 size = self.Rect().Size();
  const float innerWidth = std::max(0.0f, size.x - pad.x - pad.z);
  // Must come before innerHeight is read, or the free room would be computed from the old height.
  if (FitHeight()) FitOwnHeight(self, ContentHeight(size.x));
  const float innerHeight = std::max(0.0f, self.Rect().height - pad.y - pad.w);
  const float total = ContentHeight(size.x) - pad.y - pad.w;
  const float across = HorizontalFactor(ChildAlignment());
  // Free room is never negative: children that need too much start at the top padding and run out
  // at the bottom. With 200 inside, 120 needed and a factor of 0.5, the first child starts 40
  // below the padding.
  float y = pad.y + std::max(0.0f, innerHeight - total) * VerticalFactor(ChildAlignment());
  ForEachPlaced(Object(), [&](UiTransform& child) {
    const glm::vec2 own = OwnSize(child, size);
    const float w = controlWidth_ ? innerWidth : own.x;
    const float h = controlHeight_ ? PreferredHeightOf(child, w) : own.y;
    Place(child, {pad.x + (innerWidth - w) * across, y}, {w, h});
    y += h + spacing_;
  });
}

void VerticalLayout::Load(Fields& fields) {
  LoadGroup(fields);
  spacing_ = fields.Float("spacing", spacing_);
  controlWidth_ = fields.Bool("controlChildWidth", controlWidth_);
  controlHeight_ = fields.Bool("controlChildHeight", controlHeight_);
}

// ---- GridLayout --------------------------------------------------------------------------

void GridLayout::SetCellSize(glm::vec2 size) {
  // Clamped before the comparison, so a negative size on a group already at 0 does not dirty it.
  size = glm::max(size, glm::vec2(0.0f));
  if (cellSize_ == size) return;
  cellSize_ = size;
  MarkLayoutDirty();
}

void GridLayout::SetSpacing(glm::vec2 spacing) {
  if (spacing_ == spacing) return;
  spacing_ = spacing;
  MarkLayoutDirty();
}

void GridLayout::SetColumns(int columns) {
  columns = std::max(columns, 0);
  if (columns_ == columns) return;
  columns_ = columns;
  MarkLayoutDirty();
}

// n cells need n sizes but n - 1 gaps, so one gap is added to the width before dividing: 320 wide
// with cells of 100 and spacing 10 gives 330 / 110 = 3. The small addend keeps a quotient rounded
// just under 3 from losing a column. The result is at least 1, which lets callers divide by it.
int GridLayout::ColumnsAt(float innerWidth) const {
  if (columns_ > 0) return columns_;
  const float step = cellSize_.x + spacing_.x;
  // Zero-sized cells, or a negative spacing that cancels the cell, would otherwise divide by zero
  // or give a negative count.
  if (step <= 0.0f) return 1;
  return std::max(1, static_cast<int>(std::floor((innerWidth + spacing_.x) / step + 1e-4f)));
}

float GridLayout::ContentHeight(float width) const {
  const glm::vec4& pad = Padding();
  int count = 0;
  ForEachPlaced(Object(), [&](UiTransform&) { ++count; });
  const int columns = ColumnsAt(std::max(0.0f, width - pad.x - pad.z));
  // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0.
  const int rows = (count + columns - 1) / columns;
  const float block = rows > 0 ? rows * cellSize_.y + (rows - 1) * spacing_.y : 0.0f;
  return block + pad.y + pad.w;
}

void GridLayout::Arrange(UiTransform& self) {
  const glm::vec4& pad = Padding();
  const glm::vec2 size = self.Rect().Size();
  if (FitHeight()) FitOwnHeight(self, ContentHeight(size.x));
  const float innerWidth = std::max(0.0f, size.x - pad.x - pad.z);
  const float innerHeight = std::max(0.0f, self.Rect().height - pad.y - pad.w);
  int count = 0;
  ForEachPlaced(Object(), [&](UiTransform&) { ++count; });
  const int columns = ColumnsAt(innerWidth);
  const int rows = (count + columns - 1) / columns;
  // A row that is not full is aligned by the cells it has: 2 children in a grid of 4 columns form
  // a block 2 cells wide.
  const int used = std::min(columns, count);
  const float blockWidth = used > 0 ? used * cellSize_.x + (used - 1) * spacing_.x : 0.0f;
  const float blockHeight = rows > 0 ? rows * cellSize_.y + (rows - 1) * spacing_.y : 0.0f;
  // Unlike the vertical start, this one is not clamped, so a block wider than the room sticks out
  // according to the alignment.
  const float x0 = pad.x + (innerWidth - blockWidth) * HorizontalFactor(ChildAlignment());
  const float y0 = pad.y + std::max(0.0f, innerHeight - blockHeight) * VerticalFactor(ChildAlignment());
  int index = 0;
  ForEachPlaced(Object(), [&](UiTransform& child) {
    const int column = index % columns, row = index / columns;
    Place(child, {x0 + column * (cellSize_.x + spacing_.x), y0 + row * (cellSize_.y + spacing_.y)}, cellSize_);
    ++index;
  });
}

void GridLayout::Load(Fields& fields) {
  LoadGroup(fields);
  // The setters are used here so that loaded values get the same clamping as those set from code.
  SetCellSize(fields.Vec2("cellSize", cellSize_));
  SetSpacing(fields.Vec2("spacing", spacing_));
  SetColumns(fields.Int("columns", columns_));
}

}  // namespace engine
