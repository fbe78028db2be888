// register_spinner_components.h - the wheel spinner's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterSpinnerComponents(engine::ComponentRegistry& registry);

}  // namespace game
