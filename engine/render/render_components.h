// render_components.h - the render components that scene files may name.
//
//   engine::RegisterRenderComponents(registry);   // "MeshRenderer"
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
