/*
 * Registers Camera and TouchCamera with the given registry, each under the same name as its class.
 */
#include "engine/camera/camera_components.h"

#include "engine/camera/camera.h"
#include "engine/camera/touch_camera.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterCameraComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<TouchCamera>("TouchCamera");
}

}  // namespace engine
