/*
 * Lets scene files create a MeshRenderer by registering the type under that name.
 */
#include "engine/render/render_components.h"

#include "engine/render/mesh_renderer.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
