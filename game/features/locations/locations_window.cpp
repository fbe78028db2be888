// locations_window.cpp - refresh on show, pop-in, close.
#include "game/features/locations/locations_window.h"

#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "game/features/locations/locations_controller.h"

namespace game {

// Reworks the location rows and plays the card's pop-in when the window is enabled, and hides the
// window object when its close button is clicked. OnEnable refreshes the rows at once and sets a
// flag; the next OnFrame clears it and refreshes once more. The controller is looked up again for
// as long as its handle is empty.
void LocationsWindow::Load(engine::Fields& f) {
  f.Ref("closeButton", closeButton);
  f.Ref("card", card);
  f.Ref("locationsController", locationsController);
}

LocationsController* LocationsWindow::Controller() {
  if (LocationsController* controller = locationsController.Get()) return controller;
  locationsController = engine::HandleTo(LocationsController::Instance());
  return locationsController.Get();
}

void LocationsWindow::OnCreate() {
  if (engine::SceneObject* object = closeButton.Get())
    if (auto* button = object->GetComponent<engine::Button>())
      button->onClick.Subscribe(Lifetime(), [this] { Close(); });
}

void LocationsWindow::OnEnable() {
  if (LocationsController* controller = Controller()) controller->CheckAllLocations();
  refreshOnNextFrame_ = true;
  if (engine::SceneObject* object = card.Get()) {
    // The tween starts from this scale, and OutBack carries the card slightly past 1 before it
    // settles there.
    object->SetLocalScale(0.9f);
    engine::TweenManager::Of(GetWorld()).Scale(object, 1.0f, kPopTime).SetEase(engine::Easing::OutBack);
  }
}

void LocationsWindow::OnFrame() {
  if (!refreshOnNextFrame_) return;
  refreshOnNextFrame_ = false;
  if (LocationsController* controller = Controller()) controller->CheckAllLocations();
}

void LocationsWindow::Close() { Object().SetActive(false); }

}  // namespace game
