// register_tutorial_components.cpp - the tutorial room: the controller with its overlay.
#include "game/features/tutorial/register_tutorial_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/tutorial/tutorial_controller.h"

namespace game {

void RegisterTutorialComponents(engine::ComponentRegistry& registry) {
  registry.Register<TutorialController>("TutorialController");
}

}  // namespace game
