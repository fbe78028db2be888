/*
 * Turns anchors, pivot, position and size into a rectangle, and maps that rectangle to and from
 * the screen. Setters store an input and mark the node dirty, which also marks the parent's layout
 * group; ComputeRect later derives rect_ from the parent's rectangle. LocalMap adds the object's
 * pose and scroll offset without touching rect_. The size and screen setters work backwards from
 * the last computed rectangles, so they depend on a layout having run.
 */
#include "engine/ui/ui_transform.h"

#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_system.h"

namespace engine {

// Find skips destroyed components, so an object whose old UiTransform is already marked destroyed
// gets a new one.
UiTransform& UiTransform::Of(SceneObject& object) {
  if (UiTransform* existing = Find(object)) return *existing;
  return *object.AddComponent<UiTransform>();
}

UiTransform* UiTransform::Find(const SceneObject& object) {
  // The exact type is enough (the class is final) and much cheaper than a dynamic cast:
  // the layout asks this for every object every frame.
  for (const auto& component : object.Components())
    if (!component->IsDestroyed() && typeid(*component) == typeid(UiTransform))
      return static_cast<UiTransform*>(component.get());
  return nullptr;
}

// ---- inputs ------------------------------------------------------------------------------

void UiTransform::SetAnchorMin(glm::vec2 anchor) {
  // Each setter leaves early on an equal value, so writing the same input every frame causes no
  // new layout.
  if (anchorMin_ == anchor) return;
  anchorMin_ = anchor;
  MarkDirty();
}

void UiTransform::SetAnchorMax(glm::vec2 anchor) {
  if (anchorMax_ == anchor) return;
  anchorMax_ = anchor;
  MarkDirty();
}

void UiTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  SetAnchorMin(min);
  SetAnchorMax(max);
}

void UiTransform::SetPivot(glm::vec2 pivot) {
  if (pivot_ == pivot) return;
  pivot_ = pivot;
  MarkDirty();
}

void UiTransform::SetAnchoredPosition(glm::vec2 position) {
  if (anchoredPosition_ == position) return;
  anchoredPosition_ = position;
  MarkDirty();
}

void UiTransform::SetSizeDelta(glm::vec2 sizeDelta) {
  if (sizeDelta_ == sizeDelta) return;
  sizeDelta_ = sizeDelta;
  MarkDirty();
}

void UiTransform::SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
  const glm::vec2 size = offsetMax - offsetMin;
  SetSizeDelta(size);
  // The position is measured to the pivot, so the pivot must be set before the offsets. Offsets 10
  // and -30 with pivot 0.5 give size -40 and position 10 - 20 = -10.
  SetAnchoredPosition(offsetMin + size * pivot_);
}

void UiTransform::Stretch(glm::vec2 offsetMin, glm::vec2 offsetMax) {
  SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  SetOffsets(offsetMin, offsetMax);
}

void UiTransform::SetSize(glm::vec2 size) {
  // Takes off the span the anchors already cover: with anchors 0 and 1 in a parent 400 wide, a
  // width of 300 stores -100.
  SetSizeDelta(size - (anchorMax_ - anchorMin_) * parentRect_.Size());
}

// The height passed along is the one from the last layout, not one set since.
void UiTransform::SetWidth(float width) { SetSize({width, rect_.height}); }

void UiTransform::SetHeight(float height) { SetSize({rect_.width, height}); }

void UiTransform::SetIgnoreLayout(bool ignore) {
  if (ignoreLayout_ == ignore) return;
  ignoreLayout_ = ignore;
  // This rectangle's own inputs are unchanged, so only the parent's group has to arrange again.
  NotifyParentLayout();
}

void UiTransform::MarkDirty() {
  dirty_ = true;
  NotifyParentLayout();
}

void UiTransform::NotifyParentLayout() {
  const SceneObject* parent = Object().Parent();
  if (!parent) return;
  UiTransform* parentTransform = Find(*parent);
  // A group moves its children through these same setters; while arranging_ is set, those changes
  // must not mark it dirty again.
  if (parentTransform && parentTransform->layout_ && !parentTransform->layout_->arranging_)
    parentTransform->layout_->dirty_ = true;
}

// ---- computed ----------------------------------------------------------------------------

void UiTransform::ComputeRect(const UiRect& parentRect) {
  parentRect_ = parentRect;
  const glm::vec2 lo = parentRect.PointAt(anchorMin_);
  const glm::vec2 hi = parentRect.PointAt(anchorMax_);
  // Inputs that would give a negative size collapse to zero around the pivot point instead of
  // flipping the rectangle.
  const glm::vec2 size = glm::max(hi - lo + sizeDelta_, glm::vec2(0.0f));
  // For a parent 400 wide at 0, anchors 0 and 1, pivot 0.5, sizeDelta -20 and position 5, the size
  // is 380, the pivot lands at 205 and the left edge at 15.
  const glm::vec2 pivotPoint = lo + (hi - lo) * pivot_ + anchoredPosition_;
  const glm::vec2 topLeft = pivotPoint - size * pivot_;
  rect_ = {topLeft.x, topLeft.y, size.x, size.y};
}

Affine2 UiTransform::LocalMap() const {
  const SceneObject& object = Object();
  const glm::vec3& p = object.LocalPosition();
  const glm::vec3& s = object.LocalScale();
  const glm::quat& q = object.LocalRotation();
  const glm::vec2 offset = glm::vec2(p.x, p.y) + scrollOffset_;
  const bool turned = q.x != 0.0f || q.y != 0.0f || q.z != 0.0f;
  // Without turn or scale the two pivot translations would cancel out, so the offset alone is the
  // whole map.
  if (!turned && s.x == 1.0f && s.y == 1.0f) return Affine2::Translation(offset);
  const glm::vec2 pivot = rect_.PointAt(pivot_);
  Affine2 map = Affine2::Translation(pivot + offset);
  if (turned) {
    // Extracts the turn about z from the quaternion: w = z = 0.7071 gives atan2(1, 0), a quarter
    // turn.
    const float angle = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    map = map * Affine2::Rotation(angle);
  }
  // Maps apply right to left: the pivot goes to the origin, then scale, then rotation, then the
  // move back plus offset. Another order would shift the pivot or skew a turned rectangle.
  return map * Affine2::Scale({s.x, s.y}) * Affine2::Translation(-pivot);
}

// Built from current poses rather than the stored toScreen_, which may date from an earlier
// layout.
Affine2 UiTransform::ParentMapNow() const {
  const UiTransform* parent = ParentTransform();
  if (!parent) return canvas_ ? Affine2::Scale(glm::vec2(canvas_->Scale())) : Affine2{};
  const UiTransform* grand = parent->ParentTransform();
  // A root canvas contributes only its scale; its own pose is left out.
  if (!grand && parent->canvas_) return Affine2::Scale(glm::vec2(parent->canvas_->Scale()));
  return parent->ParentMapNow() * parent->LocalMap();
}

UiRect UiTransform::ScreenRect() const { return TransformedBounds(toScreen_, rect_); }

glm::vec2 UiTransform::ScreenPosition() const { return toScreen_.Apply(rect_.PointAt(pivot_)); }

// Undoes ComputeRect and LocalMap for the pivot, the one point that the object's own scale and
// rotation leave in place. What remains after subtracting pose, scroll offset and anchor point is
// the anchored position.
void UiTransform::SetScreenPosition(glm::vec2 screenPoint) {
  const glm::vec2 local = ParentMapNow().Inverse().Apply(screenPoint);
  const glm::vec3& own = Object().LocalPosition();
  const glm::vec2 lo = parentRect_.PointAt(anchorMin_), hi = parentRect_.PointAt(anchorMax_);
  const glm::vec2 anchorPoint = lo + (hi - lo) * pivot_;
  SetAnchoredPosition(local - glm::vec2(own.x, own.y) - scrollOffset_ - anchorPoint);
}

glm::vec2 UiTransform::ScreenToLocal(glm::vec2 screenPoint) const { return toScreen_.Inverse().Apply(screenPoint); }

// Testing in layout coordinates follows a turned rectangle's real shape, not its larger bounding
// box on screen.
bool UiTransform::ContainsScreenPoint(glm::vec2 screenPoint) const { return rect_.Contains(ScreenToLocal(screenPoint)); }

bool UiTransform::IsVisible() const {
  if (!laidOut_ || hidden_ || alpha_ <= 0.0f || !Object().ActiveInHierarchy()) return false;
  const UiSystem* system = UiSystem::Find(GetWorld());
  // The other flags can outlast a pass, so the node must also carry the number of the system's
  // current pass.
  return system && visitedPass_ == system->pass_;
}

UiTransform* UiTransform::ParentTransform() const {
  const SceneObject* parent = Object().Parent();
  return parent ? Find(*parent) : nullptr;
}

Canvas* UiTransform::RootCanvas() const {
  Canvas* found = nullptr;
  // Keeps overwriting the result on the way up, so with nested canvases the topmost wins. The walk
  // ends at the first parent without a UiTransform.
  for (const UiTransform* t = this; t; t = t->ParentTransform())
    if (t->canvas_) found = t->canvas_;
  return found;
}

// ---- hooks and loading -------------------------------------------------------------------

void UiTransform::OnEnable() { MarkDirty(); }

void UiTransform::OnDisable() { NotifyParentLayout(); }

void UiTransform::OnDestroy() {
  // These lists hold plain pointers to components owned elsewhere; clearing them deletes nothing.
  graphics_.clear();
  interactives_.clear();
}

namespace {

struct AnchorPreset {
  const char* name;
  glm::vec2 min, max, pivot;
};
// Each row is min, max, pivot, with y = 0 at the top. A preset leaves size and position as they
// were.
constexpr AnchorPreset kPresets[] = {
    {"topLeft", {0, 0}, {0, 0}, {0, 0}},           {"top", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
    {"topRight", {1, 0}, {1, 0}, {1, 0}},          {"left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},    {"bottomLeft", {0, 1}, {0, 1}, {0, 1}},
    {"bottom", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},   {"bottomRight", {1, 1}, {1, 1}, {1, 1}},
    {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}},     {"stretchTop", {0, 0}, {1, 0}, {0.5f, 0}},
    {"stretchMiddle", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}},
    {"stretchBottom", {0, 1}, {1, 1}, {0.5f, 1}},  {"stretchLeft", {0, 0}, {0, 1}, {0, 0.5f}},
    {"stretchCenter", {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}},
    {"stretchRight", {1, 0}, {1, 1}, {1, 0.5f}},
};

}  // namespace

void UiTransform::Load(Fields& fields) {
  if (fields.Has("anchor")) {
    const std::string name = fields.String("anchor");
    bool known = false;
    for (const AnchorPreset& preset : kPresets)
      if (name == preset.name) {
        SetAnchors(preset.min, preset.max);
        SetPivot(preset.pivot);
        known = true;
      }
    if (!known) fields.Fail("anchor", "unknown anchor preset (topLeft, center, stretch, stretchTop, ...)");
  }
  // Single fields come after the preset so they can override parts of it; an absent field keeps
  // the current value.
  SetAnchorMin(fields.Vec2("anchorMin", anchorMin_));
  SetAnchorMax(fields.Vec2("anchorMax", anchorMax_));
  SetPivot(fields.Vec2("pivot", pivot_));
  SetSizeDelta(fields.Vec2("size", sizeDelta_));
  SetAnchoredPosition(fields.Vec2("position", anchoredPosition_));
  // Offsets come last because they need the final pivot and replace size and position. A missing
  // corner keeps its place: with size 100, pivot 0.5 and position 0, offsetMin -80 alone leaves
  // offsetMax at 50, giving size 130 and position -15.
  if (fields.Has("offsetMin") || fields.Has("offsetMax"))
    SetOffsets(fields.Vec2("offsetMin", OffsetMin()), fields.Vec2("offsetMax", OffsetMax()));
  SetIgnoreLayout(fields.Bool("ignoreLayout", ignoreLayout_));
}

}  // namespace engine
