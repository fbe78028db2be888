// register_treasure_components.h - the treasure room's scene-file names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterTreasureComponents(engine::ComponentRegistry& registry);

}  // namespace game
