// register_tasks_components.h - the rewarded tasks' component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterTasksComponents(engine::ComponentRegistry& registry);

}  // namespace game
