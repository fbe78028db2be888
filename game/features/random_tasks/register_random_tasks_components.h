// register_random_tasks_components.h - the random tasks' component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterRandomTasksComponents(engine::ComponentRegistry& registry);

}  // namespace game
