// nav_components.h - registers the scene-file names of the navigation components
// ("NavSurface", "NavAgent"):
//   engine::RegisterNavComponents(registry);
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace engine
