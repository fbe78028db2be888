// register_components.h - the core's component types that scene and template files may name.
//
//   engine::ComponentRegistry registry;
//   game::RegisterGameComponents(registry);   // "GameController", "GroupController", ...
//
// The core room's types. Every other room registers its own (services, world, ui, features),
// and game/app/register_all.cpp calls each.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);

}  // namespace game
