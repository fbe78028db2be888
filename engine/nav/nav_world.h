// nav_world.h - the walkable grid of one World, kept in step with its colliders.
//
//   engine::NavWorld& nav = engine::NavWorld::Of(world);   // made on first use
//   nav.Configure(settings);          // a NavSurface in the scene usually does this
//   glm::vec3 spot;
//   if (nav.RandomPoint(home, 6.0f, random, spot)) agent->SetDestination(spot);
//
// The bake is cached: configuring again with the same settings keeps it. Once a frame, before
// the first query of that frame (or at the latest in the frame's EarlyFrame stage), every live
// collider on the grid's layers is compared with what it was at the last bake: one that came,
// went, moved, turned or changed size marks the cells it covered and covers as dirty, and only
// those are baked again. A ground plane covers the whole grid, so a changed plane re-bakes all.
//
// Planning is budgeted: at most `maxPlansPerFrame` searches a frame (a crowd that all want a
// new goal at once is spread over a few frames; see NavAgent's pathPending).
//
// Counters for the run report: paths planned, paths that could not be planned, cells baked.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/plane.h"
#include "engine/nav/nav_grid.h"
#include "engine/object/world.h"

namespace engine {

class Random;

class NavWorld {
 public:
  explicit NavWorld(World& world);
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  static NavWorld& Of(World& world);
  static NavWorld* Find(World& world) { return world.FindService<NavWorld>(); }

  // Lays the grid out and queues a full bake, unless the settings are the ones it already has.
  void Configure(const NavGridSettings& settings);
  // No grid: every plan fails until the next Configure.
  void Clear();
  bool Configured() const { return configured_; }
  // The settings as Configure was given them (the grid's own may have been made sane).
  const NavGridSettings& RequestedSettings() const { return requested_; }

  // Brings the bake in line with the colliders now (queries do it by themselves).
  void Refresh();
  // The grid as of the last refresh; call Refresh first to see this frame's colliders.
  const NavGrid& Grid() const { return grid_; }

  // ---- queries (each refreshes first) ----
  // A path from `from` to `to`, counted in pathsPlanned or pathFailures.
  NavPathResult Plan(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);
  bool SamplePosition(glm::vec3 position, float maxDistance, glm::vec3& out);
  bool RandomPoint(glm::vec3 center, float radius, Random& random, glm::vec3& out);
  float GroundHeight(glm::vec3 position);
  // Whether from and to are on the grid and connected (no search, no counting).
  bool Reachable(glm::vec3 from, glm::vec3 to, float snapDistance = 2.0f);

  // One search of this frame's budget; false when it is spent.
  bool TakePlanBudget();

  int maxPlansPerFrame = 24;

  // ---- counters ----
  uint64_t pathsPlanned = 0;
  uint64_t pathFailures = 0;
  int lastBakedCells = 0;          // cells baked by the most recent re-bake that baked any
  uint64_t totalBakedCells = 0;
  uint64_t bakes = 0;              // re-bakes that baked at least one cell

 private:
  // One collider as it was at the last refresh.
  struct Tracked {
    const Collider* collider = nullptr;
    bool ground = false;     // an endless plane: covers the whole grid
    bool walkable = false;   // on a walkable layer
    bool obstacle = false;   // on an obstacle layer
    NavObstacle shape;       // boxes and spheres
    Plane plane;             // ground planes
    bool Same(const Tracked& other) const;
  };

  void Gather(std::vector<Tracked>& out) const;
  void MarkChanged(const Tracked& tracked);
  void RefreshIfStale();

  World& world_;
  FrameHookId hook_ = 0;
  NavGrid grid_;
  bool configured_ = false;
  NavGridSettings requested_;
  uint64_t refreshedFrame_ = UINT64_MAX;  // the clock frame of the last refresh
  uint64_t budgetFrame_ = UINT64_MAX;
  int plansThisFrame_ = 0;
  std::vector<Tracked> tracked_;   // the last refresh's colliders, in Physics order
  std::vector<Tracked> scratch_;   // this refresh's, swapped in; both keep their capacity
  std::vector<NavObstacle> obstacles_;
};

}  // namespace engine
