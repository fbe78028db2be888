// enviroment_authoring.cpp - running the spawners of a scene file and writing their copies.
#include "game/world/enviroment_authoring.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"
#include "game/app/register_all.h"
#include "game/world/enviroment_spawner.h"

namespace game {

namespace {

using json = nlohmann::ordered_json;

bool HasComponent(const json& object, bool (*wanted)(const std::string&)) {
  const auto components = object.find("components");
  if (components == object.end() || !components->is_array()) return false;
  for (const json& component : *components)
    if (component.is_object() && wanted(component.value("type", std::string()))) return true;
  return false;
}

bool IsSpawner(const std::string& type) { return type == "EnviromentSpawner"; }
bool IsCollider(const std::string& type) {
  return type == "BoxCollider" || type == "SphereCollider" || type == "GroundCollider";
}

// The top-level objects the authoring world needs: spawners (without their old copies) and
// colliders (without children), all active. Their indices in the file come along.
json AuthoringObjects(const json& objects, std::vector<size_t>& spawnerIndices) {
  json out = json::array();
  for (size_t i = 0; i < objects.size(); ++i) {
    const json& object = objects[i];
    if (!object.is_object()) continue;
    const bool spawner = HasComponent(object, IsSpawner);
    if (!spawner && !HasComponent(object, IsCollider)) continue;
    json copy = object;
    copy.erase("children");
    copy["active"] = true;
    if (spawner) {
      copy["id"] = fmt::format("spawner{}", i);
      spawnerIndices.push_back(i);
    } else {
      copy.erase("id");
    }
    out.push_back(std::move(copy));
  }
  return out;
}

// Millimetres are plenty for scattered stones, and short numbers keep the scene file readable.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0 + 0.0; }
json Vec3Json(const glm::vec3& v) { return json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)}); }

json CopiesOf(const EnviromentSpawner& spawner, int& placed, int& shown) {
  json children = json::array();
  for (size_t j = 0; j < spawner.instanceObjects.size(); ++j) {
    const engine::SceneObject* copy = spawner.instanceObjects[j].Get();
    if (!copy) continue;
    ++placed;
    json child = {{"name", copy->Name()},
                  {"template", spawner.instanceTemplates[j]},
                  {"position", Vec3Json(copy->LocalPosition())},
                  {"rotation", Vec3Json(copy->LocalEulerAngles())},
                  {"scale", Vec3Json(copy->LocalScale())}};
    if (!copy->ActiveSelf())
      child["active"] = false;
    else
      ++shown;
    children.push_back(std::move(child));
  }
  return children;
}

void WriteSpawnerFields(json& object, const EnviromentSpawner& spawner) {
  for (json& component : object["components"])
    if (component.is_object() && component.value("type", std::string()) == "EnviromentSpawner") {
      component["bitmask"] = spawner.bitmask.StrGet();
      component["scatterMode"] = spawner.scatterMode;
      component.erase("fixedPositioning");
    }
}

}  // namespace

bool SpawnEnvironment(const std::filesystem::path& sceneFile, const std::filesystem::path& contentDir,
                      std::string& report) {
  json scene;
  {
    std::ifstream in(sceneFile);
    if (!in) {
      engine::Log::Error(fmt::format("Can't read the scene {}", sceneFile.string()));
      return false;
    }
    scene = json::parse(in, nullptr, false);
  }
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    engine::Log::Error(fmt::format("{}: not a scene file (no \"objects\" list)", sceneFile.string()));
    return false;
  }
  std::vector<size_t> spawnerIndices;
  const json objects = AuthoringObjects(scene["objects"], spawnerIndices);
  if (spawnerIndices.empty()) {
    engine::Log::Error(fmt::format("{}: no EnviromentSpawner to run", sceneFile.string()));
    return false;
  }

  engine::World world;
  auto* registry = world.SetService(std::make_unique<engine::ComponentRegistry>());
  RegisterAllComponents(*registry);
  auto* templates = world.SetService(std::make_unique<engine::TemplateLibrary>(contentDir / "templates"));
  if (!engine::MeshLibrary::Of(world).LoadContent(contentDir)) return false;
  engine::SceneLoader loader(world, *registry, templates);
  if (!loader.LoadText(json{{"name", "spawn"}, {"objects", objects}}.dump(), sceneFile.string())) return false;
  world.Step(0.0);  // creation and start hooks, so every collider is live

  EnviromentSpawner::MassInstantiateNew(world);

  std::vector<EnviromentSpawner*> spawners;
  world.FindAll<EnviromentSpawner>(spawners, true);
  for (const size_t index : spawnerIndices) {
    const std::string id = fmt::format("spawner{}", index);
    EnviromentSpawner* spawner = nullptr;
    for (EnviromentSpawner* candidate : spawners)
      if (candidate->Object().FileId() == id) spawner = candidate;
    if (!spawner) continue;
    const engine::SceneObject* object = &spawner->Object();
    json& authored = scene["objects"][index];
    int placed = 0, shown = 0;
    authored["children"] = CopiesOf(*spawner, placed, shown);
    WriteSpawnerFields(authored, *spawner);
    report += fmt::format("{}: {} copies, {} shown\n", object->Name(), placed, shown);
  }

  std::ofstream out(sceneFile);
  out << scene.dump(1);  // as the scene files are kept: one-space indent, no end-of-line at the end
  if (!out) {
    engine::Log::Error(fmt::format("Can't write the scene {}", sceneFile.string()));
    return false;
  }
  return true;
}

}  // namespace game
