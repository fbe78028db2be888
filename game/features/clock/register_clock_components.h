// register_clock_components.h - the clock room's components under their scene names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterClockComponents(engine::ComponentRegistry& registry);

}  // namespace game
