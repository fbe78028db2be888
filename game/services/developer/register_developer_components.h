// register_developer_components.h - the developer panel's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterDeveloperComponents(engine::ComponentRegistry& registry);

}  // namespace game
