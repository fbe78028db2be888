// register_skins_components.cpp - the island's interchangeable looks.
#include "game/features/skins/register_skins_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/skins/skin_handler.h"

namespace game {

void RegisterSkinsComponents(engine::ComponentRegistry& registry) { registry.Register<SkinHandler>("SkinHandler"); }

}  // namespace game
