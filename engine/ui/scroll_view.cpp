/*
 * Keeps the scroll position as a fraction and turns it into canvas units with the range found by
 * the last Apply. Drag, wheel and Reveal go through SetOffset, which clamps and raises
 * onValueChanged. Apply then refreshes the range, tracks or spends the velocity, and writes the
 * shift into the content's scrollOffset_, so a new position shows only once Apply has run.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_transform.h"

namespace engine {

UiTransform* ScrollView::Content() const {
  if (UiTransform* content = content_.Get()) return content;
  const auto& children = Object().Children();
  return children.empty() ? nullptr : UiTransform::Find(*children.front());
}

void ScrollView::SetContent(UiTransform* content) {
  // Apply writes only to the current content, so the old one would otherwise stay shifted.
  if (UiTransform* old = Content()) old->scrollOffset_ = glm::vec2(0.0f);
  content_ = content ? content->HandleAs<UiTransform>() : Handle<UiTransform>();
}

void ScrollView::SetNormalizedPosition(float position) {
  if (std::isnan(position)) return;
  velocity_ = 0.0f;
  position = std::clamp(position, 0.0f, 1.0f);
  // An unchanged position raises no signal, though coasting has already been stopped.
  if (position == normalized_) return;
  normalized_ = position;
  onValueChanged.Raise(normalized_);
}

// At position 0.75 with a range of 400 the offset is 100.
float ScrollView::ScrollOffset() const { return (1.0f - normalized_) * range_; }

bool ScrollView::Reveal(const UiTransform& item) {
  const UiTransform* viewport = UiTransform::Find(Object());
  const Canvas* canvas = viewport ? viewport->RootCanvas() : nullptr;
  if (!viewport || dragging_) return false;
  const float scale = canvas && canvas->Scale() > 0.0f ? canvas->Scale() : 1.0f;
  const UiRect view = viewport->ScreenRect();
  const UiRect rect = item.ScreenRect();
  // Screen pixels to canvas units; a larger offset moves the content up the screen.
  const float above = (rect.y - view.y) / scale;
  const float below = (rect.y + rect.height - (view.y + view.height)) / scale;
  if (above >= -0.5f && below <= 0.5f) return true;
  velocity_ = 0.0f;
  // An item whose bottom is 40 units too low adds 40 to the offset; one whose top is 25 units too
  // high takes 25 off.
  SetOffset(ScrollOffset() + (above < 0.0f || rect.height > view.height ? above : below));
  return false;
}

void ScrollView::SetOffset(float offset) {
  // Also avoids dividing by a zero range below.
  if (!(range_ > 0.0f)) return;  // nothing to scroll: the position stays as it was set
  offset = std::clamp(offset, 0.0f, range_);
  const float position = 1.0f - offset / range_;
  if (position == normalized_) return;
  normalized_ = position;
  onValueChanged.Raise(normalized_);
}

void ScrollView::SetDecelerationRate(float rate) { decelerationRate_ = std::clamp(rate, 0.0f, 1.0f); }

void ScrollView::Apply(UiTransform& viewport, float deltaTime) {
  UiTransform* content = Content();
  if (!content) return;
  // The fraction is kept, so the offset follows the range: at 0.75, growth from 400 to 800 moves
  // it from 100 to 200.
  range_ = std::max(0.0f, content->Rect().height - viewport.Rect().height);
  if (deltaTime > 0.0f) {
    const float offset = ScrollOffset();
    if (dragging_) {
      // The speed of the hand, smoothed over a few frames, for coasting after release.
      const float speed = (offset - lastFrameOffset_) / deltaTime;
      // A steady hand at 100 units a second reads 50, 75, 87.5 on successive frames.
      velocity_ = velocity_ * 0.5f + speed * 0.5f;
    } else if (inertia_ && velocity_ != 0.0f) {
      const float next = offset + velocity_ * deltaTime;
      SetOffset(next);
      // The power makes the slowdown independent of the frame rate: at 0.135, half a second leaves
      // about 37% of the speed.
      velocity_ *= std::pow(decelerationRate_, deltaTime);
      // Tests the unclamped target, so reaching either end stops the coasting.
      if (std::fabs(velocity_) < 1.0f || next <= 0.0f || next >= range_) velocity_ = 0.0f;
    } else {
      velocity_ = 0.0f;
    }
    lastFrameOffset_ = ScrollOffset();
  }
  // The content's top goes to the viewport's top, less the offset.
  content->scrollOffset_ = {0.0f, viewport.Rect().y - content->Rect().y - ScrollOffset()};
}

void ScrollView::OnBeginDrag(const PointerInfo& pointer) {
  dragging_ = true;
  velocity_ = 0.0f;
  dragStartOffset_ = ScrollOffset();
  // Makes the first speed sample cover this drag only.
  lastFrameOffset_ = dragStartOffset_;
  // From where the finger went down, so the content moves one-to-one with it.
  dragStartLocalY_ = Transform().ScreenToLocal(pointer.pressPosition).y;
}

void ScrollView::OnDrag(const PointerInfo& pointer) {
  if (!dragging_) return;
  const float y = Transform().ScreenToLocal(pointer.position).y;
  // Measured from the start of the drag, not step by step, so clamping at an end adds up no error.
  // From offset 100, a finger 30 units further down gives 70.
  SetOffset(dragStartOffset_ - (y - dragStartLocalY_));
}

void ScrollView::OnEndDrag(const PointerInfo&) {
  dragging_ = false;
  // With inertia the speed last smoothed in Apply is kept, and Apply coasts on from it.
  if (!inertia_) velocity_ = 0.0f;
}

void ScrollView::OnWheel(const PointerInfo& pointer) {
  velocity_ = 0.0f;
  // A positive wheelDelta scrolls towards the top: 1 at a step of 80 takes 80 off the offset.
  SetOffset(ScrollOffset() - pointer.wheelDelta * wheelStep_);
}

void ScrollView::OnControlEnabled() { Transform().scroll_ = this; }

void ScrollView::OnControlDisabled() {
  dragging_ = false;
  velocity_ = 0.0f;
  if (UiTransform* t = UiTransform::Find(Object()); t && t->scroll_ == this) t->scroll_ = nullptr;
  // Puts the content back at its laid-out place, since the shift belongs to this control.
  if (UiTransform* content = Content()) content->scrollOffset_ = glm::vec2(0.0f);
}

void ScrollView::Load(Fields& fields) {
  LoadInteractive(fields);
  fields.Ref("content", content_);
  // Set directly, so loading a position raises no onValueChanged.
  normalized_ = std::clamp(fields.Float("position", normalized_), 0.0f, 1.0f);
  wheelStep_ = fields.Float("wheelStep", wheelStep_);
  inertia_ = fields.Bool("inertia", inertia_);
  SetDecelerationRate(fields.Float("decelerationRate", decelerationRate_));
}

}  // namespace engine
