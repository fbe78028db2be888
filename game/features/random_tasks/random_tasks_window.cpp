// random_tasks_window.cpp - the random tasks window's showing.
#include "game/features/random_tasks/random_tasks_window.h"

#include "game/features/random_tasks/random_tasks_handler.h"

namespace game {

// Brings the task panel up to date each time the window is shown and reports its closing; without
// a handler both calls do nothing.
void RandomTasksWindow::OnEnable() {
  if (RandomTasksHandler* tasks = RandomTasksHandler::Instance()) tasks->OnTaskListOpen();
}

void RandomTasksWindow::OnDisable() {
  if (RandomTasksHandler* tasks = RandomTasksHandler::Instance()) tasks->OnTaskListClose();
}

}  // namespace game
