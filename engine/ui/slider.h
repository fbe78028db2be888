// slider.h - a value between a minimum and a maximum, shown by a fill and dragged by hand.
//
// The value is always clamped to [min, max] (a maximum below the minimum is raised to it)
// and rounded when wholeNumbers is on; NaN is refused. onValueChanged(value) comes whenever
// the value changes, from code or by hand; SetValueWithoutNotify changes it quietly.
// The fill image shows the normalised value: an image with a fill method gets it as its
// fill amount; otherwise its rectangle is set to span from the start edge to the value
// (anchors there, offsets 0; put it in a padded parent for a margin). The optional handle is anchored at the value. Pressing on the slider jumps to the
// point; dragging follows the pointer along the slider's own rectangle.
#pragma once

#include "engine/ui/ui_interactive.h"

namespace engine {

class Image;

enum class SliderDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

class Slider final : public UiSelectable {
 public:
  Signal<float> onValueChanged;

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  void SetMinValue(float min);
  void SetMaxValue(float max);
  void SetRange(float min, float max);
  float Value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0..1 between min and max (0 when they are equal).
  float NormalizedValue() const;
  void SetNormalizedValue(float normalized);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);
  SliderDirection Direction() const { return direction_; }
  void SetDirection(SliderDirection direction);

  Image* FillImage() const { return fill_.Get(); }
  void SetFillImage(Image* fill);
  UiTransform* HandleRect() const { return handle_.Get(); }
  void SetHandleRect(UiTransform* handle);
  bool IsDragging() const { return dragging_; }

  void Load(Fields& fields) override;

 protected:
  bool WantsPress() const override { return true; }
  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerInfo& pointer) override;
  void OnPointerUp(const PointerInfo& pointer, bool cancelled) override;
  void OnBeginDrag(const PointerInfo& pointer) override;
  void OnDrag(const PointerInfo& pointer) override;
  void OnEndDrag(const PointerInfo& pointer) override;
  void OnControlEnabled() override;
  void OnControlDisabled() override;

 private:
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void SetFromPointer(glm::vec2 screenPoint);
  void UpdateVisuals();

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Handle<Image> fill_;
  Handle<UiTransform> handle_;
  bool dragging_ = false;
};

}  // namespace engine
