#include "engine/ui/landscape_layout.h"

#include <vector>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_transform.h"

namespace engine {
namespace {

std::optional<glm::vec2> Optional(Fields& fields, const char* name) {
  if (!fields.Has(name)) return std::nullopt;
  return fields.Vec2(name, glm::vec2(0.0f));
}

}  // namespace

void LandscapeLayout::ApplyUnder(const Canvas& canvas) {
  // Only when a canvas turns: a list made here is no steady frame's allocation.
  std::vector<LandscapeLayout*> all;
  canvas.GetWorld().FindAll(all, true);
  for (LandscapeLayout* layout : all)
    if (layout->Object().GetComponentInParent<Canvas>() == &canvas) layout->Apply(canvas.Landscape());
}

void LandscapeLayout::Load(Fields& fields) {
  anchorMin_ = Optional(fields, "anchorMin");
  anchorMax_ = Optional(fields, "anchorMax");
  pivot_ = Optional(fields, "pivot");
  position_ = Optional(fields, "position");
  size_ = Optional(fields, "size");
  if (applied_) {  // already live in landscape (added by code): take the new places now
    Apply(false);
    Apply(true);
  }
}

void LandscapeLayout::OnEnable() {
  // An object made while the canvas is already landscape (a row, a popup) starts there.
  if (const Canvas* canvas = Object().GetComponentInParent<Canvas>()) Apply(canvas->Landscape());
}

LandscapeLayout::Pose LandscapeLayout::Read(const UiTransform& t) {
  return Pose{t.AnchorMin(), t.AnchorMax(), t.Pivot(), t.AnchoredPosition(), t.SizeDelta()};
}

void LandscapeLayout::Apply(bool landscape) {
  if (landscape == applied_) return;
  UiTransform& t = UiTransform::Of(Object());
  Pose pose = portrait_;
  if (landscape) {
    portrait_ = Read(t);
    pose = portrait_;
    if (anchorMin_) pose.anchorMin = *anchorMin_;
    if (anchorMax_) pose.anchorMax = *anchorMax_;
    if (pivot_) pose.pivot = *pivot_;
    if (position_) pose.position = *position_;
    if (size_) pose.size = *size_;
  }
  t.SetAnchors(pose.anchorMin, pose.anchorMax);
  t.SetPivot(pose.pivot);
  t.SetAnchoredPosition(pose.position);
  t.SetSizeDelta(pose.size);
  applied_ = landscape;
}

}  // namespace engine
