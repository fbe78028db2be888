// tasks_window.h - on the tasks window's root: each showing refreshes the rows, so a window
// opened after an hour of upgrades never shows stale levels.
#pragma once

#include "engine/object/component.h"

namespace game {

class TasksWindow : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
