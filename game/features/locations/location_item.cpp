// location_item.cpp - one row of the locations window.
#include "game/features/locations/location_item.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

namespace game {

namespace {

// Turns values handed in by a caller into what one row of the window shows: progress, state
// buttons, descriptions and colours. Load stores the row's references once, and the setters then
// look up the object and its widget on every call. A missing object or widget makes a setter skip
// that part without an error.
glm::vec4 Rgb(uint8_t r, uint8_t g, uint8_t b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// A list may be authored shorter than the index constants expect; an index outside it gives null,
// the same as an empty handle.
engine::SceneObject* At(const std::vector<engine::Handle<engine::SceneObject>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].Get() : nullptr;
}

}  // namespace

void LocationItem::Load(engine::Fields& f) {
  if (f.Has("sceneInfo")) {
    engine::Fields record = f.Record("sceneInfo");
    sceneInfo = LoadSceneInfo(record);
    hasSceneInfo = true;
  } else {
    // Without a record only the build index is known here, and hasSceneInfo stays false to show
    // that the rest was not authored.
    sceneInfo.sceneBuildIndex = f.Int("sceneBuildIndex", sceneInfo.sceneBuildIndex);
  }
  f.RefList("stateButtons", stateButtons);
  f.RefList("descriptions", descriptions);
  f.Ref("_bacgroundImage", _bacgroundImage);
  f.Ref("_levelProgressSlider", _levelProgressSlider);
  f.Ref("_levelProgress", _levelProgress);
  _progressText.reserve(20);
}

int LocationItem::ProgressPercent(float value, float maxValue) {
  // An island with no levels yet has nothing to show, not a division by zero.
  if (!(maxValue > 0.0f) || !std::isfinite(value)) return 0;
  // Even 0 of 120 shows 1, and the cast drops the fraction, so 119 of 120 (99.17) shows 99 and 100
  // needs the full maximum.
  const float percent = std::clamp(value / maxValue * 100.0f, 1.0f, 100.0f);
  return static_cast<int>(percent);
}

void LocationItem::UpdateProgressUI(float value, float maxValue) {
  if (engine::SceneObject* object = _levelProgressSlider.Get())
    if (auto* slider = object->GetComponent<engine::Slider>()) {
      if (maxValue > 0.0f) {
        slider->SetRange(0.0f, maxValue);
        slider->SetValueWithoutNotify(value);
      } else {
        // An empty bar still needs a range with some width, so 0 to 1 stands in for the missing
        // maximum.
        slider->SetRange(0.0f, 1.0f);
        slider->SetValueWithoutNotify(0.0f);
      }
    }
  // Clearing keeps the buffer reserved in Load, so even "100%" is rebuilt without allocating.
  _progressText.clear();
  fmt::format_to(std::back_inserter(_progressText), "{}%", ProgressPercent(value, maxValue));
  if (engine::SceneObject* object = _levelProgress.Get())
    if (auto* label = object->GetComponent<engine::Label>()) label->SetText(_progressText);
}

void LocationItem::ShowStateButton(int index, bool shown) {
  if (engine::SceneObject* object = At(stateButtons, index)) object->SetActive(shown);
}

void LocationItem::ShowDescription(int index, bool shown) {
  if (engine::SceneObject* object = At(descriptions, index)) object->SetActive(shown);
}

engine::Label* LocationItem::DescriptionLabel(int index) const {
  engine::SceneObject* object = At(descriptions, index);
  if (!object) return nullptr;
  if (auto* label = object->GetComponent<engine::Label>()) return label;
  for (engine::SceneObject* child : object->Children())
    if (auto* label = child->GetComponent<engine::Label>()) return label;
  return nullptr;
}

void LocationItem::SetNameColor(uint8_t r, uint8_t g, uint8_t b) {
  if (engine::Label* label = DescriptionLabel(kName)) label->SetColor(Rgb(r, g, b));
}

void LocationItem::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b) {
  if (engine::SceneObject* object = _bacgroundImage.Get())
    if (auto* image = object->GetComponent<engine::Image>()) image->SetColor(Rgb(r, g, b));
}

}  // namespace game
