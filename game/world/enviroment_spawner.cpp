// enviroment_spawner.cpp - scattering environment copies by ray casts.
#include "game/world/enviroment_spawner.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/object/euler.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"

namespace game {

namespace {

engine::LayerMask MaskOf(const std::vector<int>& layers) {
  engine::LayerMask mask = 0;
  for (const int layer : layers) mask |= engine::LayerBit(layer);
  return mask;
}

// The turn that carries world up onto `normal` (none for a normal that is up or not usable).
glm::quat LeanOnto(const glm::vec3& normal) {
  const float length = glm::length(normal);
  if (!(length > 1e-6f)) return glm::quat(1, 0, 0, 0);
  const glm::vec3 up(0, 1, 0);
  const glm::vec3 to = normal / length;
  const glm::vec3 axis = glm::cross(up, to);
  const float along = glm::clamp(glm::dot(up, to), -1.0f, 1.0f);
  if (glm::length(axis) < 1e-6f) return along > 0.0f ? glm::quat(1, 0, 0, 0) : glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
  return glm::angleAxis(std::acos(along), glm::normalize(axis));
}

}  // namespace

void EnviromentSpawner::Load(engine::Fields& f) {
  autoUpdate = f.Bool("autoUpdate", autoUpdate);
  gizmoColor = f.Color("gizmoColor", gizmoColor);
  prefabs = f.Strings("prefabs");
  population = f.Int("population", population);
  dimensions = f.Vec2("dimensions", dimensions);
  scaleVariation = f.Vec2("scaleVariation", scaleVariation);
  startRotation = f.Vec3("startRotation", startRotation);
  endRotation = f.Vec3("endRotation", endRotation);
  ignoreMask = MaskOf(f.Ints("ignoreMask"));
  avoidMask = MaskOf(f.Ints("avoidMask"));
  offset = f.Float("offset", offset);
  followNormalsOrientation = f.Bool("followNormalsOrientation", followNormalsOrientation);
  fixedPositioning = f.Bool("fixedPositioning", fixedPositioning);
  fixedGridScale = f.Float("fixedGridScale", fixedGridScale);
  scatterMode = f.Int("scatterMode", scatterMode);
  seed = static_cast<uint32_t>(f.Int("seed", static_cast<int>(seed)));
  bitmask = Bitmask(f.String("bitmask"));
  _random = engine::Random(seed);
}

// ---- rebuilding ----

void EnviromentSpawner::Reset() {
  for (engine::Handle<engine::SceneObject>& copy : instanceObjects)
    if (engine::SceneObject* object = copy.Get()) GetWorld().DestroyImmediate(object);
  raycastPositions.clear();
  raycastPositionsBeta.clear();
  hitNormals.clear();
  instanceObjects.clear();
  instanceTemplates.clear();
  _hasPoints = false;
}

void EnviromentSpawner::Allocate() {
  const size_t count = static_cast<size_t>(std::max(population, 0));
  raycastPositions.assign(count, glm::vec3(0.0f));
  raycastPositionsBeta.assign(count, glm::vec3(0.0f));
  hitNormals.assign(count, glm::vec3(0, 1, 0));
  instanceObjects.resize(count);
  instanceTemplates.resize(count);
  rotations.assign(count, glm::vec3(0.0f));
  bitmask = Bitmask(population);
  _hasPoints = true;
}

void EnviromentSpawner::InstantiateNew() {
  Reset();
  Allocate();
  GenerateRaycastPoints();
  FillSlots(false);
  UpdateData();
  UpdateData();
}

void EnviromentSpawner::InstantiateNewWithOutReset(int32_t /*added*/) {
  Allocate();
  GenerateRaycastPoints();
  FillSlots(true);
  UpdateData();
  UpdateData();
}

void EnviromentSpawner::MassInstantiateNew(engine::World& world) {
  std::vector<EnviromentSpawner*> spawners;
  world.FindAll<EnviromentSpawner>(spawners, true);
  for (EnviromentSpawner* spawner : spawners) {
    spawner->InstantiateNew();
    spawner->UpdateData();
    spawner->UpdateData();
  }
}

void EnviromentSpawner::FillSlots(bool onlyFirst) {
  if (prefabs.empty()) return;
  for (size_t j = 0; j < instanceObjects.size(); ++j) {
    if (onlyFirst && j > 0) break;
    if (instanceObjects[j]) continue;
    const std::string& name = prefabs[static_cast<size_t>(_random.Range(0, static_cast<int>(prefabs.size())))];
    if (name.empty()) continue;
    engine::SceneObject* copy = engine::Instantiate(GetWorld(), name, &Object(), raycastPositionsBeta[j]);
    if (!copy) continue;  // logged by the template library
    rotations[j] = {_random.Range(startRotation.x, endRotation.x), _random.Range(startRotation.y, endRotation.y),
                    _random.Range(startRotation.z, endRotation.z)};
    copy->SetLocalScale(copy->LocalScale() * _random.Range(scaleVariation.x, scaleVariation.y));  // keeps a flat template flat
    instanceObjects[j] = copy->GetHandle();
    instanceTemplates[j] = name;
  }
}

// ---- points ----

glm::vec3 EnviromentSpawner::GenerateRandomRaycast() {
  const glm::vec3 scale = Object().LocalScale();
  const float halfX = dimensions.x / 2.0f * scale.x;
  const float halfZ = dimensions.y / 2.0f * scale.z;
  return {_random.Range(-halfX, halfX), 0.0f, _random.Range(-halfZ, halfZ)};
}

void EnviromentSpawner::GenerateRaycastPoints() {
  switch (scatterMode) {
    case 1:
      FixedGrid();
      break;
    case 2:
      EvenGrid();
      break;
    default:
      for (glm::vec3& point : raycastPositions) point = GenerateRandomRaycast();
      break;
  }
}

void EnviromentSpawner::FixedGrid() {
  const size_t count = PointCount();
  if (count == 0) return;
  if (!(dimensions.x > 0.0f && dimensions.y > 0.0f && fixedGridScale > 0.0f)) {
    engine::Log::Error(fmt::format("EnviromentSpawner on \"{}\": the fixed grid needs a positive size and cell "
                                   "(dimensions {} x {}, cell {}); no points placed",
                                   Object().Name(), dimensions.x, dimensions.y, fixedGridScale));
    return;
  }
  // Layers repeat the same cells until every point has one; each layer places at least the
  // first cell, so this ends after at most `count` layers whatever the sizes.
  size_t index = 0;
  while (index < count) {
    for (int r = 0; static_cast<float>(r) < dimensions.y && index < count; ++r)
      for (int c = 0; static_cast<float>(c) < dimensions.x && index < count; ++c)
        raycastPositions[index++] = {fixedGridScale / 2.0f + static_cast<float>(c) * fixedGridScale - dimensions.x / 2.0f,
                                     0.0f,
                                     fixedGridScale / 2.0f + static_cast<float>(r) * fixedGridScale - dimensions.y / 2.0f};
  }
}

void EnviromentSpawner::EvenGrid() {
  const size_t count = PointCount();
  if (count == 0) return;
  if (!(dimensions.x > 0.0f && dimensions.y > 0.0f)) {
    engine::Log::Error(fmt::format("EnviromentSpawner on \"{}\": the even grid needs a positive size "
                                   "(dimensions {} x {}); no points placed",
                                   Object().Name(), dimensions.x, dimensions.y));
    return;
  }
  const double wanted = std::sqrt(static_cast<double>(population) * dimensions.x / dimensions.y);
  const int columns = std::max(1, static_cast<int>(wanted));
  const int rows = std::max(1, population / columns);
  const float cellX = dimensions.x / static_cast<float>(columns);
  const float cellZ = dimensions.y / static_cast<float>(rows);
  size_t index = 0;
  for (int i = 0; i < columns && index < count; ++i)
    for (int j = 0; j < rows && index < count; ++j)
      raycastPositions[index++] = {cellX * static_cast<float>(i) - (dimensions.x / 2.0f - cellX / 2.0f), 0.0f,
                                   cellZ * static_cast<float>(j) - (dimensions.y / 2.0f - cellZ / 2.0f)};
}

// ---- dropping ----

bool EnviromentSpawner::Raycast(engine::RaycastHit& hit, int32_t r) {
  const engine::SceneObject& self = Object();
  const glm::vec3 p = raycastPositions[static_cast<size_t>(r)];
  const glm::vec3 origin = self.Position() + self.Right() * p.x + self.Up() * p.y + self.Forward() * p.z;
  const auto found = engine::Physics::Of(GetWorld())
                         .Raycast({origin, {0, -1, 0}}, 1e6f, engine::kAllLayers & ~ignoreMask,
                                  engine::TriggerHits::Ignore);
  if (!found) {
    bitmask.Replace(r, 0);
    return false;
  }
  hit = *found;
  raycastPositionsBeta[static_cast<size_t>(r)] = hit.point;
  hitNormals[static_cast<size_t>(r)] = hit.normal;
  bitmask.Replace(r, 1);
  return true;
}

bool EnviromentSpawner::Avoided(const engine::RaycastHit& hit) const {
  return hit.object && (engine::LayerBit(hit.object->Layer()) & avoidMask) != 0;
}

void EnviromentSpawner::UpdateData() {
  if (fixedPositioning) {
    fixedPositioning = false;
    scatterMode = 1;
  }
  if (population < 0) {
    population = 0;
    return;
  }
  if (!_hasPoints) return;
  if (static_cast<size_t>(population) != PointCount()) {
    InstantiateNew();
    return;
  }
  bitmask = Bitmask(population);
  for (size_t i = 0; i < PointCount(); ++i) {
    const auto r = static_cast<int32_t>(i);
    engine::RaycastHit hit;
    if (Raycast(hit, r) || scatterMode == 0) {
      if (bitmask.EvaluateAll()) {
        int tries = 0;
        while (!(Raycast(hit, r) && !Avoided(hit))) {
          if (++tries > kMaxRetries) {
            bitmask.Replace(r, 0);  // nowhere to stand: keep the last point, hidden
            break;
          }
          raycastPositions[i] = GenerateRandomRaycast();
        }
      }
    } else {
      raycastPositionsBeta[i] = Object().Position() + raycastPositions[i];
      hitNormals[i] = glm::vec3(0, 1, 0);
    }
    PlaceCopy(i);
  }
}

void EnviromentSpawner::PlaceCopy(size_t i) {
  engine::SceneObject* copy = i < instanceObjects.size() ? instanceObjects[i].Get() : nullptr;
  if (!copy) return;
  const glm::vec3 normal = hitNormals[i];
  const glm::quat lean = followNormalsOrientation ? LeanOnto(normal) : glm::quat(1, 0, 0, 0);
  copy->SetActive(bitmask.Evaluate(static_cast<int32_t>(i)));
  copy->SetPosition(raycastPositionsBeta[i] + normal * offset);
  copy->SetRotation(lean * engine::EulerDegreesToRotation(rotations[i]));
}

}  // namespace game
