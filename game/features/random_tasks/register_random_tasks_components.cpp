// register_random_tasks_components.cpp - the random tasks: handler and window.
#include "game/features/random_tasks/register_random_tasks_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/random_tasks/random_tasks_handler.h"
#include "game/features/random_tasks/random_tasks_window.h"

namespace game {

// Ties each class to the string scene files call it by, so a string changed here alone would leave
// those scenes' components without a match.
void RegisterRandomTasksComponents(engine::ComponentRegistry& registry) {
  registry.Register<RandomTasksHandler>("RandomTasksHandler");
  registry.Register<RandomTasksWindow>("RandomTasksWindow");
}

}  // namespace game
