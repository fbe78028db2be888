#include "engine/ui/landscape_layout.h"

#include <algorithm>
#include <string>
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

LandscapeLayout::Edge EdgeNamed(Fields& fields) {
  if (!fields.Has("viewEdge")) return LandscapeLayout::Edge::None;
  const std::string name = fields.String("viewEdge");
  if (name == "top") return LandscapeLayout::Edge::Top;
  if (name == "bottom") return LandscapeLayout::Edge::Bottom;
  if (name == "left") return LandscapeLayout::Edge::Left;
  if (name == "right") return LandscapeLayout::Edge::Right;
  fields.Fail("viewEdge", "expected \"top\", \"bottom\", \"left\" or \"right\"");
  return LandscapeLayout::Edge::None;
}

}  // namespace

UiRect LandscapeLayout::FreeArea(World& world, glm::vec2 screen) {
  glm::vec2 min(0.0f), max = screen;
  // Only when the screen changes shape: a list made here is no steady frame's allocation.
  std::vector<LandscapeLayout*> all;
  world.FindAll(all);
  for (const LandscapeLayout* layout : all) {
    // Applied: its canvas is laid out landscape.
    if (layout->viewEdge_ == Edge::None || !layout->applied_ || !layout->Object().ActiveInHierarchy()) continue;
    const Canvas* canvas = layout->Object().GetComponentInParent<Canvas>();
    if (!canvas) continue;
    const float scale = canvas->Scale();
    const UiTransform* transform = UiTransform::Find(layout->Object());
    if (!transform) continue;
    const UiRect& rect = transform->Rect();
    const glm::vec2 low = rect.Min() * scale, high = rect.Max() * scale;
    switch (layout->viewEdge_) {
      case Edge::Top: min.y = std::max(min.y, high.y); break;
      case Edge::Bottom: max.y = std::min(max.y, low.y); break;
      case Edge::Left: min.x = std::max(min.x, high.x); break;
      case Edge::Right: max.x = std::min(max.x, low.x); break;
      case Edge::None: break;
    }
  }
  // Panels that leave nothing free frame the world on the whole screen after all.
  if (!(max.x > min.x + 1.0f) || !(max.y > min.y + 1.0f)) return {0.0f, 0.0f, screen.x, screen.y};
  return {min.x, min.y, max.x - min.x, max.y - min.y};
}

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
  viewEdge_ = EdgeNamed(fields);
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
