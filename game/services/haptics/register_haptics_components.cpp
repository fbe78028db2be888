// register_haptics_components.cpp - the haptics room's component types, by their scene names.
#include "game/services/haptics/register_haptics_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/haptics/taptic_handler.h"

namespace game {

void RegisterHapticsComponents(engine::ComponentRegistry& registry) { registry.Register<TapticHandler>("TapticHandler"); }

}  // namespace game
