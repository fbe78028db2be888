// enviroment_spawner.h - scatters copies of environment templates (stones, tufts, shells) over
// the island's ground inside a rectangle. An authoring tool: `island-sim --spawn SCENE` runs it
// and writes the copies into the scene file as the spawner's children; the running game only
// loads them and never calls anything here.
//
//   { "type": "EnviromentSpawner", "prefabs": ["stone/Pebble", "stone/Shell", ""],
//     "population": 40, "dimensions": [20, 8], "scaleVariation": [0.6, 1.3],
//     "startRotation": [0, 0, 0], "endRotation": [0, 360, 0], "avoidMask": [4], "offset": 0,
//     "scatterMode": 0, "fixedGridScale": 1, "seed": 7 }
//
// The spawner object stands above the ground: a point of the rectangle (in its local x and z,
// turned with the object but not scaled) drops a ray straight down from the object's height,
// through every layer but "ignoreMask". A copy stands where the ray hits, leaning with the
// ground (followNormalsOrientation), lifted "offset" along the normal, with its own random
// turn and uniform size. A point over nothing keeps its copy hidden.
//
// Scatter modes: 0 random points in the rectangle (scaled by the object's x and z scale),
// 1 a grid of fixedGridScale cells repeated in layers until population points are placed,
// 2 the centres of an even columns x rows grid that fits population.
//
// Where the sound behaviour differs from the first version of this tool:
//   - a point whose ground lies on an "avoidMask" layer is moved to new random points at most
//     kMaxRetries times; then it keeps its last position and its copy is hidden, so a
//     rectangle wholly over avoided ground still finishes;
//   - random points take each axis's own scale (x for x, z for z);
//   - a grid with no area, no cells or no population places nothing (logged) instead of
//     dividing by zero.
// Draws come from the spawner's own generator seeded with "seed", so a rebuild gives the
// same island.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/world/bitmask.h"

namespace game {

class EnviromentSpawner : public engine::Component {
 public:
  static constexpr int kMaxRetries = 32;  // new random points tried for one avoided point

  bool autoUpdate = true;                 // authoring preference
  glm::vec4 gizmoColor{0, 0, 1, 1};       // the rectangle's colour where authors draw it
  std::vector<std::string> prefabs;       // template names; an empty name leaves its slots empty
  int32_t population = 1;
  glm::vec2 dimensions{2.0f, 2.0f};       // width (x) and depth (z), local units
  glm::vec2 scaleVariation{0.5f, 1.5f};
  glm::vec3 startRotation{0.0f};          // per-axis range of a copy's turn, degrees
  glm::vec3 endRotation{0.0f, 360.0f, 0.0f};
  engine::LayerMask ignoreMask = 0;       // layers the rays pass through
  engine::LayerMask avoidMask = 0;        // layers a copy must not stand on
  float offset = 0.0f;                    // lift along the ground normal
  bool followNormalsOrientation = true;
  bool fixedPositioning = false;          // the old switch for mode 1; cleared when found
  float fixedGridScale = 1.0f;            // cell size of mode 1
  int32_t scatterMode = 0;                // 0 random, 1 fixed grid, 2 even grid
  uint32_t seed = 1;

  std::vector<engine::Handle<engine::SceneObject>> instanceObjects;  // one per point, may be empty
  std::vector<std::string> instanceTemplates;                        // the template of each slot
  std::vector<glm::vec3> raycastPositions;      // in the rectangle, relative to the spawner (y 0)
  std::vector<glm::vec3> raycastPositionsBeta;  // where each copy stands, world
  std::vector<glm::vec3> hitNormals;            // the ground's normal under each point (up on a miss)
  std::vector<glm::vec3> rotations;             // each copy's turn, Euler degrees
  Bitmask bitmask;

  // The full rebuild: reset, new points, new copies, then UpdateData twice.
  void InstantiateNew();
  // The same without destroying the copies there are; only the first slot is filled.
  void InstantiateNewWithOutReset(int32_t added);
  // InstantiateNew and UpdateData twice for every spawner of the world.
  static void MassInstantiateNew(engine::World& world);
  // Drops every point again and places the copies.
  void UpdateData();

  void GenerateRaycastPoints();
  glm::vec3 GenerateRandomRaycast();
  // Drops point r's ray: on a hit, stores where it stands and marks its digit; on a miss
  // clears the digit. `hit` receives the hit.
  bool Raycast(engine::RaycastHit& hit, int32_t r);
  void Reset();

  void Load(engine::Fields& fields) override;

 private:
  void Allocate();
  void FillSlots(bool onlyFirst);
  void FixedGrid();
  void EvenGrid();
  bool Avoided(const engine::RaycastHit& hit) const;
  void PlaceCopy(size_t i);
  size_t PointCount() const { return raycastPositions.size(); }

  engine::Random _random{1};
  bool _hasPoints = false;  // the point arrays exist (InstantiateNew ran)
};

}  // namespace game
