// camera_components.h - registers the scene-file names of the camera components ("Camera",
// "TouchCamera"):
//   engine::RegisterCameraComponents(registry);
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterCameraComponents(ComponentRegistry& registry);

}  // namespace engine
