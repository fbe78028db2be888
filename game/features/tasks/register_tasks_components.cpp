// register_tasks_components.cpp - the rewarded tasks: manager, rows, window.
#include "game/features/tasks/register_tasks_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/tasks/rewarded_tasks_manager.h"
#include "game/features/tasks/task_item.h"
#include "game/features/tasks/tasks_window.h"

namespace game {

// Registers the manager, the row and the window, each under a string name of its own. The string
// is separate from the class name, so renaming a class doesn't change it.
void RegisterTasksComponents(engine::ComponentRegistry& registry) {
  registry.Register<RewardedTasksManager>("RewardedTasksManager");
  registry.Register<TaskItem>("TaskItem");
  registry.Register<TasksWindow>("TasksWindow");
}

}  // namespace game
