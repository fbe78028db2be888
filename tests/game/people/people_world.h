// people_world.h - a World with ground, a walkable surface and the people's component types,
// in which a test places a few islanders written as scene text.
//
//   PeopleWorld w;
//   ASSERT_TRUE(w.Load(R"([ {"id": "p", "position": [0, 0, 0], "components": [...]} ])"));
//   w.Run(5.0);                             // five seconds of frames on a hand clock
//
// The ground is a 40 m square box on layer 0 with its top at y = 0; obstacles go on layer 9.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/nav/nav_components.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "game/world/register_world_components.h"

namespace test {

class PeopleWorld {
 public:
  PeopleWorld() {
    registry_ = world.SetService(std::make_unique<engine::ComponentRegistry>());
    game::RegisterWorldComponents(*registry_);
    engine::RegisterNavComponents(*registry_);
    engine::RegisterPhysicsComponents(*registry_);
  }

  engine::World world;

  bool Load(std::string_view objects) {
    std::string text = R"({"objects": [
      {"id": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"id": "surface", "components": [{"type": "NavSurface", "boundsMin": [-20, -20], "boundsMax": [20, 20],
        "cellSize": 0.5, "walkableLayers": [0], "obstacleLayers": [9]}]},)";
    text += std::string(objects).substr(1);
    text += "}";
    engine::SceneLoader loader(world, *registry_);
    const engine::LoadResult result = loader.LoadText(text, "people.json");
    for (const auto& error : result.errors) ADD_FAILURE() << error;
    if (!result) return false;
    world.Step(0.0);
    return true;
  }

  void Run(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
  }

  template <class T>
  T* Get(std::string_view objectName) const {
    engine::SceneObject* object = world.FindObject(objectName, /*includeInactive=*/true);
    return object ? object->GetComponent<T>() : nullptr;
  }
  engine::SceneObject* Object(std::string_view name) const { return world.FindObject(name, true); }

 private:
  engine::ComponentRegistry* registry_ = nullptr;
};

}  // namespace test
