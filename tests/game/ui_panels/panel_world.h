// panel_world.h - a World with the interface's and the panel room's component types, the
// interface at the reference size, and a hand-driven clock.
//
//   PanelWorld w;
//   ASSERT_TRUE(w.LoadFixture("panel_stack.json"));
//   w.Run(2.0);                        // two seconds of 60 Hz frames
//   w.ui.Click("LocationsWindow/CloseButton");
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/anim/anim_components.h"
#include "engine/camera/camera_components.h"
#include "engine/object/world.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"
#include "engine/ui/ui_components.h"
#include "game/ui/panels/register_panel_components.h"
#include "game/ui/widgets/register_widget_components.h"

namespace test {

class PanelWorld {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  PanelWorld() : ui(engine::UiSystem::Get(world)) {
    registry_ = world.SetService(std::make_unique<engine::ComponentRegistry>());
    engine::RegisterUiComponents(*registry_);
    engine::RegisterAnimComponents(*registry_);
    engine::RegisterCameraComponents(*registry_);
    engine::RegisterPhysicsComponents(*registry_);
    game::RegisterPanelComponents(*registry_);
    game::RegisterWidgetComponents(*registry_);
    ui.SetScreenSize({1080, 1920});
  }

  engine::World world;
  engine::UiSystem& ui;

  bool LoadFixture(std::string_view name) {
    engine::SceneLoader loader(world, *registry_, world.FindService<engine::TemplateLibrary>());
    const engine::LoadResult result = loader.Load(std::string(ISLAND_FIXTURES_DIR) + "/scenes/" + std::string(name));
    for (const std::string& error : result.errors) ADD_FAILURE() << error;
    world.Step(kFrame);  // starts and a first layout
    return result.ok;
  }
  bool LoadText(std::string_view text) {
    engine::SceneLoader loader(world, *registry_, world.FindService<engine::TemplateLibrary>());
    const engine::LoadResult result = loader.LoadText(text, "test.json");
    for (const std::string& error : result.errors) ADD_FAILURE() << error;
    world.Step(kFrame);
    return result.ok;
  }

  // Frames of kFrame until `seconds` have passed (the last frame may be shorter).
  void Run(double seconds) {
    while (seconds > 1e-9) {
      const double step = seconds < kFrame ? seconds : kFrame;
      world.Step(step);
      seconds -= step;
    }
  }

  template <class T>
  T* Get(std::string_view name) {
    engine::SceneObject* object = world.FindObject(name, true);
    return object ? object->GetComponent<T>() : nullptr;
  }
  bool Active(std::string_view name) {
    engine::SceneObject* object = world.FindObject(name, true);
    return object && object->ActiveInHierarchy();
  }

 private:
  engine::ComponentRegistry* registry_ = nullptr;
};

}  // namespace test
