// render_test_scene.h - the render test scene (content/scenes/render_test.json) in a world.
// Shared by the render tests and bench/render_bench.cpp.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/camera/camera.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/render/render_components.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/ui_components.h"

namespace engine::testing {

inline std::filesystem::path ContentDir() { return ISLAND_CONTENT_DIR; }

// The component types the scene names, whether or not the engine's list has them yet.
inline void RegisterSceneComponents(ComponentRegistry& registry) {
  RegisterEngineComponents(registry);
  if (!registry.Has("MeshRenderer")) RegisterRenderComponents(registry);
  if (!registry.Has("Camera")) registry.Register<Camera>("Camera");
  if (!registry.Has("Canvas")) RegisterUiComponents(registry);
}

// Loads palettes, recipes and the scene for a 720 x 1280 screen; one frame is stepped so
// every component started and the interface's draw list is built.
inline LoadResult LoadRenderTestScene(World& world, glm::vec2 screenSize = {720.0f, 1280.0f}) {
  UiSystem::Get(world).SetScreenSize(screenSize);
  auto* registry = world.SetService(std::make_unique<ComponentRegistry>());
  RegisterSceneComponents(*registry);
  MeshLibrary::Of(world).LoadContent(ContentDir());
  SceneLoader loader(world, *registry);
  LoadResult result = loader.Load(ContentDir() / "scenes" / "render_test.json");
  world.Step(1.0 / 60.0);
  return result;
}

}  // namespace engine::testing
