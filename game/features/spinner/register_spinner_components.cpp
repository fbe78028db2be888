// register_spinner_components.cpp - the wheel spinner room: the controller and its sectors.
#include "game/features/spinner/register_spinner_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/spinner/spinner_controller.h"
#include "game/features/spinner/spinner_reward_handler.h"

namespace game {

void RegisterSpinnerComponents(engine::ComponentRegistry& registry) {
  registry.Register<SpinnerController>("SpinnerController");
  registry.Register<SpinnerRewardHandler>("SpinnerRewardHandler");
}

}  // namespace game
