// tasks_window.cpp - the tasks window's showing.
#include "game/features/tasks/tasks_window.h"

#include "game/features/tasks/rewarded_tasks_manager.h"

namespace game {

// Ties the window's showing and hiding to the manager's Check and Exit, and does nothing while
// there is no manager.
void TasksWindow::OnEnable() {
  if (RewardedTasksManager* tasks = RewardedTasksManager::Instance()) tasks->Check();
}

void TasksWindow::OnDisable() {
  if (RewardedTasksManager* tasks = RewardedTasksManager::Instance()) tasks->Exit();
}

}  // namespace game
