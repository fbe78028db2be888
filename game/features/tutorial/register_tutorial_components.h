// register_tutorial_components.h - the tutorial room's component names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterTutorialComponents(engine::ComponentRegistry& registry);

}  // namespace game
