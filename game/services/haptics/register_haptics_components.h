// register_haptics_components.h - the haptics room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterHapticsComponents(engine::ComponentRegistry& registry);
}
