// register_components.h - the game's component types that scene and template files may name.
//
//   engine::ComponentRegistry registry;
//   game::RegisterGameComponents(registry);   // "GameController", "GroupController", ...
//
// One place for every type of the game's own: each feature adds its types here.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);

}  // namespace game
