// register_features_components.h - the scene-file names of the features' components (one directory per feature).
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterFeaturesComponents(engine::ComponentRegistry& registry);

}  // namespace game
