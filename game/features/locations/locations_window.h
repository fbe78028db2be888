// locations_window.h - the locations window's own behaviour: every time it is shown the rows
// are worked out again (tickets and progress change while it is closed), the card pops in,
// and its close button hides it.
//
// The window is window 1 of the panel stack; the stack shows and hides the window object,
// and this component follows. Without a stack (a location run on its own) the close button
// still closes it.
//
// Authored fields: "closeButton" (object with a Button), "card" (object scaled in on show),
// "locationsController" (found in the world when not authored).
#pragma once

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class LocationsController;

class LocationsWindow : public engine::Component {
 public:
  static constexpr float kPopTime = 0.2f;  // seconds the card takes to scale in

  engine::Handle<engine::SceneObject> closeButton;
  engine::Handle<engine::SceneObject> card;
  engine::Handle<LocationsController> locationsController;

  void Close();
  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  LocationsController* Controller();

  // The rows are worked out again on the frame after showing: on the window's first showing
  // the rows' fixed texts are put in after this window's OnEnable, over the requirements.
  bool refreshOnNextFrame_ = false;
};

}  // namespace game
