// ui_popup_handler.cpp - delayed popup openings.
#include "game/ui/panels/ui_popup_handler.h"

#include "engine/log/log.h"
#include "engine/scene/fields.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

// Starts one independent routine per authored delay when the component starts; each waits its
// seconds, then asks the panels controller to show the same popup, or logs an error when none is
// found.
UIPanelsController* UIPopupHandler::Panels() {
  if (UIPanelsController* panels = _uiPanelsController.Get()) return panels;
  return UIPanelsController::Instance();
}

void UIPopupHandler::OnStart() {
  for (const int delay : _openDelay) StartRoutine(OpenAfter(delay));
}

engine::Routine UIPopupHandler::OpenAfter(int seconds) {
  co_await engine::Seconds(seconds);
  // Looked up after the wait, so a controller that appears during the delay is still found.
  if (UIPanelsController* panels = Panels())
    panels->ShowPopup(_popupID);
  else
    engine::Log::Error("UIPopupHandler: no UIPanelsController to open the popup with");
}

void UIPopupHandler::Load(engine::Fields& fields) {
  _popupID = fields.Int("_popupID", _popupID);
  _openDelay = fields.Ints("_openDelay");
  fields.Ref("_uiPanelsController", _uiPanelsController);
}

}  // namespace game
