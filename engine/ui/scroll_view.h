// scroll_view.h - a vertical window onto content taller than itself.
//
// The scroll view's own rectangle is the viewport: it clips what is drawn and hit below it.
// The content (by default the first child) is laid out as usual - a VerticalLayout with
// fitHeight lets it grow with its rows - and is then shifted so that its top sits at the
// viewport's top minus the scroll offset. The offset runs from 0 (top) to the range
// (content height - viewport height, at least 0).
//
// NormalizedPosition() is 1 at the top and 0 at the bottom, and is what the scroll view
// keeps: a position set before the content grows stays the same fraction. Dragging moves
// the content with the pointer, the wheel moves it by wheelStep canvas units a notch
// (away from the user scrolls up), both clamped to the ends; after a drag the content
// coasts on with inertia (decelerationRate: the share of speed left after one second).
// onValueChanged(normalizedPosition) follows every change. A tween can drive
// SetNormalizedPosition.
#pragma once

#include "engine/ui/ui_interactive.h"

namespace engine {

class ScrollView final : public UiInteractive {
 public:
  Signal<float> onValueChanged;

  float NormalizedPosition() const { return normalized_; }
  void SetNormalizedPosition(float position);  // clamped to 0..1; stops coasting
  // Canvas units from the top, and the largest offset, as of the last layout.
  float ScrollOffset() const;
  float ScrollRange() const { return range_; }
  void StopMovement() { velocity_ = 0.0f; }

  UiTransform* Content() const;
  void SetContent(UiTransform* content);
  float WheelStep() const { return wheelStep_; }
  void SetWheelStep(float step) { wheelStep_ = step; }
  bool Inertia() const { return inertia_; }
  void SetInertia(bool inertia) { inertia_ = inertia; }
  float DecelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float rate);
  bool IsDragging() const { return dragging_; }
  // Scrolls the least distance that brings `item` (a rectangle somewhere in the content) wholly
  // into the viewport, or its top to the viewport's top when it is taller. Nothing moves while
  // the player drags. True when it was already in view.
  bool Reveal(const UiTransform& item);

  void Load(Fields& fields) override;

 protected:
  bool WantsDrag() const override { return true; }
  bool WantsWheel() const override { return true; }
  void OnBeginDrag(const PointerInfo& pointer) override;
  void OnDrag(const PointerInfo& pointer) override;
  void OnEndDrag(const PointerInfo& pointer) override;
  void OnWheel(const PointerInfo& pointer) override;
  void OnControlEnabled() override;
  void OnControlDisabled() override;

 private:
  friend class UiSystem;
  // After the content is laid out: range, coasting, and the content's shift.
  void Apply(UiTransform& viewport, float deltaTime);
  void SetOffset(float offset);

  Handle<UiTransform> content_;
  float normalized_ = 1.0f;
  float range_ = 0.0f;
  float wheelStep_ = 80.0f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  float velocity_ = 0.0f;          // canvas units a second, positive scrolls down
  bool dragging_ = false;
  float dragStartOffset_ = 0.0f;
  float dragStartLocalY_ = 0.0f;
  float lastFrameOffset_ = 0.0f;   // for the speed while dragging
};

}  // namespace engine
