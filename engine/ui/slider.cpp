/*
 * Keeps a number inside a range and shows it through a fill and a handle. Setters and pointer
 * events meet in Set, which refuses NaN, limits the value with Clamp, stores it, redraws and then
 * raises onValueChanged if asked. A pointer position becomes a 0..1 fraction in SetFromPointer and
 * reaches Set through SetNormalizedValue. Load writes the fields directly, with no signal and no
 * redraw, so the visuals catch up in OnControlEnabled or at the next setter call.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_transform.h"

namespace engine {

// ---- value -------------------------------------------------------------------------------

float Slider::Clamp(float value) const {
  // std::clamp needs a lower bound no greater than the upper one, hence the inner max.
  value = std::clamp(value, min_, std::max(min_, max_));
  if (wholeNumbers_) value = std::round(value);
  // Rounding can step outside the range, so the value is limited again: with 0 to 2.6, 2.6 rounds
  // to 3 and comes back as 2.6.
  return std::clamp(value, min_, std::max(min_, max_));
}

void Slider::Set(float value, bool notify) {
  if (std::isnan(value)) return;
  value = Clamp(value);
  // An equal value still redraws, because the range may have moved around it: 5 sits at 0.5 in
  // 0..10 but at 0.25 in 0..20.
  if (value == value_) {
    UpdateVisuals();
    return;
  }
  value_ = value;
  UpdateVisuals();
  // Raised last, so a handler finds the value stored and the visuals already matching it.
  if (notify) onValueChanged.Raise(value_);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetMinValue(float min) {
  if (std::isnan(min)) return;
  min_ = min;
  if (max_ < min_) max_ = min_;
  Set(value_, true);
}

void Slider::SetMaxValue(float max) {
  if (std::isnan(max)) return;
  max_ = std::max(max, min_);
  Set(value_, true);
}

void Slider::SetRange(float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return;
  // Both ends are in place before Set runs, so the value is limited once, against the final range.
  min_ = min;
  max_ = std::max(max, min);
  Set(value_, true);
}

float Slider::NormalizedValue() const {
  // An empty range would make the division below 0 / 0.
  if (!(max_ > min_)) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  if (std::isnan(normalized)) return;
  Set(min_ + std::clamp(normalized, 0.0f, 1.0f) * (max_ - min_), true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

void Slider::SetDirection(SliderDirection direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Slider::SetFillImage(Image* fill) {
  fill_ = fill ? fill->HandleAs<Image>() : Handle<Image>();
  UpdateVisuals();
}

void Slider::SetHandleRect(UiTransform* handle) {
  handle_ = handle ? handle->HandleAs<UiTransform>() : Handle<UiTransform>();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = NormalizedValue();
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::BottomToTop;
  if (Image* fill = fill_.Get()) {
    if (fill->Fill() != FillMethod::None) {
      fill->SetFillAmount(n);
    } else {
      UiTransform& rect = UiTransform::Of(fill->Object());
      // The fill grows from the start edge: at 0.25 it spans 0 to 0.25, or 0.75 to 1 when
      // reversed.
      const float from = reversed ? 1.0f - n : 0.0f, to = reversed ? 1.0f : n;
      if (horizontal)
        rect.SetAnchors({from, 0.0f}, {to, 1.0f});
      else
        rect.SetAnchors({0.0f, from}, {1.0f, to});
      rect.SetOffsets(glm::vec2(0.0f), glm::vec2(0.0f));
    }
  }
  if (UiTransform* handle = handle_.Get()) {
    const float at = reversed ? 1.0f - n : n;
    if (horizontal)
      handle->SetAnchors({at, 0.0f}, {at, 1.0f});
    else
      handle->SetAnchors({0.0f, at}, {1.0f, at});
  }
}

// ---- pointer -----------------------------------------------------------------------------

void Slider::SetFromPointer(glm::vec2 screenPoint) {
  const UiTransform& t = Transform();
  const UiRect& r = t.Rect();
  const glm::vec2 local = t.ScreenToLocal(screenPoint);
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::BottomToTop;
  const float length = horizontal ? r.width : r.height;
  // Without a length there is no fraction to compute, so the value stays as it is.
  if (length <= 0.0f) return;
  float f = horizontal ? (local.x - r.x) / length : (local.y - r.y) / length;
  // A point 50 along a length of 200 gives 0.25, or 0.75 when reversed. Points beyond the
  // rectangle are pinned to the ends by SetNormalizedValue.
  if (reversed) f = 1.0f - f;
  SetNormalizedValue(f);
}

void Slider::OnPointerDown(const PointerInfo& pointer) {
  SetPressedLook(true);
  SetFromPointer(pointer.position);
}

void Slider::OnPointerUp(const PointerInfo&, bool) { SetPressedLook(false); }

void Slider::OnBeginDrag(const PointerInfo& pointer) {
  dragging_ = true;
  SetFromPointer(pointer.position);
}

void Slider::OnDrag(const PointerInfo& pointer) {
  if (dragging_) SetFromPointer(pointer.position);
}

void Slider::OnEndDrag(const PointerInfo&) { dragging_ = false; }

void Slider::OnControlEnabled() {
  RefreshTint();
  UpdateVisuals();
}

void Slider::OnControlDisabled() {
  // Ends a drag in progress: OnDrag then does nothing until the next OnBeginDrag.
  dragging_ = false;
  SetPressedLook(false);
}

// ---- loading -----------------------------------------------------------------------------

void Slider::Load(Fields& fields) {
  LoadSelectable(fields);
  if (fields.Has("direction")) {
    const std::string direction = fields.String("direction");
    if (direction == "leftToRight")
      direction_ = SliderDirection::LeftToRight;
    else if (direction == "rightToLeft")
      direction_ = SliderDirection::RightToLeft;
    else if (direction == "topToBottom")
      direction_ = SliderDirection::TopToBottom;
    else if (direction == "bottomToTop")
      direction_ = SliderDirection::BottomToTop;
    else
      fields.Fail("direction", "expected leftToRight, rightToLeft, topToBottom or bottomToTop");
  }
  wholeNumbers_ = fields.Bool("wholeNumbers", wholeNumbers_);
  min_ = fields.Float("min", min_);
  max_ = std::max(fields.Float("max", max_), min_);
  // Clamp reads min_, max_ and wholeNumbers_, so they must be loaded before the value.
  value_ = Clamp(fields.Float("value", value_));
  fields.Ref("fill", fill_);
  fields.Ref("handle", handle_);
}

}  // namespace engine
