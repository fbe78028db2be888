#include "game/app/register_all.h"

#include "engine/anim/motion_components.h"
#include "engine/camera/camera.h"
#include "engine/render/render_components.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/ui_components.h"
#include "game/core/register_components.h"
#include "game/features/register_features_components.h"
#include "game/services/register_service_components.h"
#include "game/ui/register_ui_components.h"
#include "game/world/register_world_components.h"

namespace game {

void RegisterAllComponents(engine::ComponentRegistry& registry) {
  engine::RegisterEngineComponents(registry);
  registry.Register<engine::Camera>("Camera");
  engine::RegisterRenderComponents(registry);
  engine::RegisterUiComponents(registry);
  engine::RegisterMotionComponents(registry);
  RegisterGameComponents(registry);
  RegisterServiceComponents(registry);
  RegisterWorldComponents(registry);
  RegisterGameUiComponents(registry);
  RegisterFeaturesComponents(registry);
}

}  // namespace game
