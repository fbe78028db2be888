// random_tasks_window.h - on the random tasks window's root: each showing fills the panel.
#pragma once

#include "engine/object/component.h"

namespace game {

class RandomTasksWindow : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
