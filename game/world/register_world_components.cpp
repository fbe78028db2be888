// register_world_components.cpp - the scene-file names of the world room's components.
#include "game/world/register_world_components.h"

#include "engine/scene/component_registry.h"
#include "game/world/animals/register_creature_components.h"
#include "game/world/camera_controller.h"
#include "game/world/camera_mode_switch.h"
#include "game/world/day_night_cycle.h"
#include "game/world/people/register_people_components.h"
#include "game/world/audio_manager.h"
#include "game/world/depth_ui_script.h"
#include "game/world/enviroment_spawner.h"
#include "game/world/light_controller.h"
#include "game/world/look_at_camera.h"
#include "game/world/orbit_camera.h"
#include "game/world/ssc_script.h"
#include "game/world/touch_pad.h"

namespace game {

// Ties the scene-file names of the world components to their classes in one registry. It registers
// its own classes directly and passes the same registry on to the people and creature functions,
// so one call here covers all three groups.
void RegisterWorldComponents(engine::ComponentRegistry& registry) {
  registry.Register<DayNightCycle>("DayNightCycle");
  registry.Register<CameraModeSwitch>("CameraModeSwitch");
  registry.Register<CameraController>("CameraController");
  registry.Register<SSCScript>("SSCScript");
  // The people names live in their own function; a new person component is added there and needs
  // no change here.
  RegisterPeopleComponents(registry);
  RegisterCreatureComponents(registry);
  registry.Register<LightController>("LightController");
  registry.Register<OrbitCamera>("OrbitCamera");
  registry.Register<LookAtCamera>("LookAtCamera");
  registry.Register<DepthUIScript>("DepthUIScript");
  registry.Register<TouchPad>("TouchPad");
  // The string and the class share this spelling, and scene files must use it letter for letter.
  registry.Register<EnviromentSpawner>("EnviromentSpawner");
  registry.Register<AudioManager>("AudioManager");
}

}  // namespace game
