// register_world_components.cpp - the scene-file names of the world room's components.
#include "game/world/register_world_components.h"

#include "engine/scene/component_registry.h"
#include "game/world/camera_controller.h"
#include "game/world/camera_mode_switch.h"
#include "game/world/day_night_cycle.h"
#include "game/world/ssc_script.h"

namespace game {

void RegisterWorldComponents(engine::ComponentRegistry& registry) {
  registry.Register<DayNightCycle>("DayNightCycle");
  registry.Register<CameraModeSwitch>("CameraModeSwitch");
  registry.Register<CameraController>("CameraController");
  registry.Register<SSCScript>("SSCScript");
}

}  // namespace game
