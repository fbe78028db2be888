// location_item.h - one row of the locations window: a location's name, its state buttons,
// its requirement text and, for the location being played, its progress bar.
//
//   item->UpdateProgressUI(37, 120);   // bar at 37 of 120, label "30%"
//
// The row only shows what LocationsController (locations_controller.h) decides; it decides
// nothing itself. Its location comes from "sceneInfo" when authored, else the controller
// fills it at start from the wallet's location list by "sceneBuildIndex", so the start-up
// scene's list stays the one source of costs, requirements and availability.
//
// Authored fields: "sceneInfo" (a location record) or "sceneBuildIndex"; "stateButtons"
// (three objects: [0] the current-location marker, [1] the travel button, [2] the locked
// button); "descriptions" (two objects with labels: [0] the name, [1] the requirement text);
// "_bacgroundImage" (object with an Image); "_levelProgressSlider" (object with a Slider);
// "_levelProgress" (object with a Label: the percentage).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/scene_info.h"

namespace engine {
class SceneObject;
class Label;
}  // namespace engine

namespace game {

class LocationItem : public engine::Component {
 public:
  static constexpr int kMarker = 0, kTravel = 1, kLocked = 2;  // stateButtons
  static constexpr int kName = 0, kRequirement = 1;            // descriptions

  SceneInfo sceneInfo;
  bool hasSceneInfo = false;  // sceneInfo was authored (else filled from the wallet's list)
  std::vector<engine::Handle<engine::SceneObject>> stateButtons;
  std::vector<engine::Handle<engine::SceneObject>> descriptions;
  engine::Handle<engine::SceneObject> _bacgroundImage;
  engine::Handle<engine::SceneObject> _levelProgressSlider;
  engine::Handle<engine::SceneObject> _levelProgress;

  // Bar maximum = maxValue, value = value; the label shows value / maxValue as a whole
  // percentage in 1..100 followed by "%". A maximum of 0 or less shows "0%" and an empty bar.
  void UpdateProgressUI(float value, float maxValue);
  // The percentage the label shows for those values (0 for a maximum of 0 or less).
  static int ProgressPercent(float value, float maxValue);

  // ---- what the controller sets ----
  void ShowStateButton(int index, bool shown);
  void ShowDescription(int index, bool shown);
  engine::Label* DescriptionLabel(int index) const;
  void SetNameColor(uint8_t r, uint8_t g, uint8_t b);
  void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b);

  void Load(engine::Fields& fields) override;

 private:
  std::string _progressText;  // the percentage, rebuilt in place (capacity 20)
};

}  // namespace game
