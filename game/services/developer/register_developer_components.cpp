// register_developer_components.cpp - the developer panel's component types, by their scene names.
#include "game/services/developer/register_developer_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/developer/developer_helper.h"

namespace game {

void RegisterDeveloperComponents(engine::ComponentRegistry& registry) {
  registry.Register<DeveloperHelper>("DeveloperHelper");
}

}  // namespace game
