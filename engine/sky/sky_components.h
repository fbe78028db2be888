// sky_components.h - registers the scene-file names of the sky component ("Sky"):
//   engine::RegisterSkyComponents(registry);
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterSkyComponents(ComponentRegistry& registry);

}  // namespace engine
