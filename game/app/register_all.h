// register_all.h - every component type a scene or template file may name.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterAllComponents(engine::ComponentRegistry& registry);

}  // namespace game
