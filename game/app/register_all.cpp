/*
 * Fills one component registry by passing it through the registration function of each engine and
 * game area.
 */
#include "game/app/register_all.h"

#include "engine/anim/anim_components.h"
#include "engine/camera/camera_components.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics_components.h"
#include "engine/render/render_components.h"
#include "engine/scene/component_registry.h"
#include "engine/sky/sky_components.h"
#include "engine/ui/ui_components.h"
#include "game/core/register_components.h"
#include "game/features/register_features_components.h"
#include "game/services/register_service_components.h"
#include "game/ui/register_ui_components.h"
#include "game/world/register_world_components.h"

namespace game {

// GameApp::Start calls this once, straight after creating the registry and before it loads the
// first scene, so the types are known by the time a scene names them. This is the only call there
// that fills the registry, so a new group of components needs its own line here.
void RegisterAllComponents(engine::ComponentRegistry& registry) {
  engine::RegisterEngineComponents(registry);
  engine::RegisterCameraComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterUiComponents(registry);
  engine::RegisterAnimComponents(registry);
  engine::RegisterSkyComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterNavComponents(registry);
  RegisterGameComponents(registry);
  RegisterServiceComponents(registry);
  RegisterWorldComponents(registry);
  RegisterGameUiComponents(registry);
  RegisterFeaturesComponents(registry);
}

}  // namespace game
