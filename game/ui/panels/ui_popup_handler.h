// ui_popup_handler.h - opens one popup after authored delays at start.
//
// Scene fields: "_popupID" (the popup's index), "_openDelay" (seconds, one opening per entry:
// [3, 30] opens it after 3 s and again after 30 s), "_uiPanelsController" (object id; the
// scene's stack when absent).
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"

namespace game {

class UIPanelsController;

class UIPopupHandler : public engine::Component {
 public:
  int _popupID = 0;
  std::vector<int> _openDelay;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;

 private:
  engine::Routine OpenAfter(int seconds);
  UIPanelsController* Panels();

  engine::Handle<UIPanelsController> _uiPanelsController;
};

}  // namespace game
