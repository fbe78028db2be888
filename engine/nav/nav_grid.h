// nav_grid.h - the walkable grid of one island: baked from colliders, searched by A*.
//
//   engine::NavGrid grid;
//   grid.Configure(settings);                  // bounds, cell size, agent size, layer masks
//   grid.Bake(obstacles, physics);             // every cell (NavWorld does this for you)
//   std::vector<glm::vec3> corners;            // keep it: reused, it stops allocating
//   if (grid.FindPath(from, to, corners) == engine::NavPathResult::Found) ...
//
// A cell is a square of `cellSize` metres on the XZ plane inside the bounds. Baking one cell
// casts a ray straight down through its centre against the walkable layers (ground planes and
// the tops of boxes and spheres on those layers); the first hit, if it is not steeper than
// `maxSlope`, gives the cell its height. Obstacles (boxes and spheres on the obstacle layers)
// then close every cell whose centre lies within `agentRadius` and half a cell of them (so a
// walker's centre keeps the radius, less a fifth of a cell, from them), unless they sit below
// `maxStep` over the ground or start above `agentHeight` (a branch one walks under).
// Neighbouring cells connect (8 ways, no corner cutting) when their heights differ by at most
// `maxStep`. Connected cells share a region number, so an unreachable goal fails at once,
// without searching the whole island.
//
// Re-baking only what changed: MarkDirty(area) queues the cells an obstacle covered or covers,
// and Rebake re-runs only those. NavWorld finds the areas by comparing each obstacle with what
// it was at the last bake.
//
// A search never allocates once its buffers have grown to the grid (the first search on a
// grid sizes them). Paths are smoothed by line of sight: a corner is kept only where the walker
// could not see past it, so a walk across open ground is one straight segment.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics.h"

namespace engine {

class Random;

// How a grid is laid out and what it is baked from (a NavSurface reads these from content).
struct NavGridSettings {
  glm::vec2 boundsMin{-20.0f, -20.0f};  // world XZ of the grid's lower corner
  glm::vec2 boundsMax{20.0f, 20.0f};    // world XZ of the upper corner
  float cellSize = 0.5f;                // metres per cell side
  float agentRadius = 0.3f;             // walkers keep this far from obstacles
  float agentHeight = 1.8f;             // obstacles starting higher than this are walked under
  float maxSlope = 40.0f;               // degrees; steeper ground is not walkable
  float maxStep = 0.4f;                 // metres of height a walker steps up between cells
  float rayTop = 60.0f;                 // height the bake's rays start from
  float rayBottom = -20.0f;             // and the lowest ground they look for
  LayerMask walkableLayers = kAllLayers;
  LayerMask obstacleLayers = 0;

  bool operator==(const NavGridSettings&) const = default;
};

enum class NavPathResult {
  Found,
  NoGrid,         // nothing baked yet
  StartOffGrid,   // no walkable cell near the start
  GoalOffGrid,    // no walkable cell near the goal
  Unreachable,    // both on the grid, but not connected
};

// A rectangle of cells, both ends included.
struct NavCellArea {
  int minX = 0, minZ = 0, maxX = -1, maxZ = -1;
  bool Empty() const { return maxX < minX || maxZ < minZ; }
};

// One obstacle as the bake sees it: world shape reduced to what blocks walkers.
struct NavObstacle {
  enum class Kind { Box, Sphere };
  Kind kind = Kind::Box;
  OrientedBox box;
  WorldSphere sphere;
  glm::vec2 footprintMin{0.0f};  // world XZ bounds of the shape
  glm::vec2 footprintMax{0.0f};
  float bottom = 0.0f;  // lowest and highest world y of the shape
  float top = 0.0f;

  static NavObstacle FromBox(const OrientedBox& box);
  static NavObstacle FromSphere(const WorldSphere& sphere);
  bool operator==(const NavObstacle& other) const;
};

class NavGrid {
 public:
  static constexpr int kNoRegion = -1;

  // Lays out an empty grid (nothing walkable) for the settings. Bad settings (a cell size not
  // above zero, empty or inverted bounds) are replaced by the nearest sane ones with a log line.
  void Configure(const NavGridSettings& settings);
  const NavGridSettings& Settings() const { return settings_; }
  int Width() const { return width_; }
  int Depth() const { return depth_; }
  int CellCount() const { return width_ * depth_; }
  bool Baked() const { return baked_; }

  // ---- baking ----
  void MarkAllDirty();
  // Queues the cells that anything inside the world XZ rectangle can affect (grown by the
  // agent radius and one cell).
  void MarkDirty(glm::vec2 worldMin, glm::vec2 worldMax);
  bool HasDirtyCells() const { return !dirtyCells_.empty(); }
  // Re-bakes the queued cells against the walkable colliders of `physics` and the obstacles,
  // then renumbers the regions. Returns the number of cells baked.
  int Rebake(const Physics& physics, const std::vector<NavObstacle>& obstacles);
  // Configure's layout, everything dirty, Rebake.
  int Bake(const Physics& physics, const std::vector<NavObstacle>& obstacles);
  // Bumped by every Rebake that baked a cell: paths planned before it may cross new obstacles.
  uint64_t Generation() const { return generation_; }

  // ---- cells ----
  bool CellOf(glm::vec3 position, int& x, int& z) const;  // false outside the bounds
  int Index(int x, int z) const { return z * width_ + x; }
  bool Walkable(int x, int z) const;
  float CellHeight(int x, int z) const { return heights_[Index(x, z)]; }
  int Region(int x, int z) const { return regions_[Index(x, z)]; }
  glm::vec3 CellCenter(int x, int z) const;

  // ---- queries ----
  // The nearest walkable point within maxDistance (XZ) of the position, at ground height.
  bool SamplePosition(glm::vec3 position, float maxDistance, glm::vec3& out) const;
  // Ground height under a walkable point, blended across neighbouring walkable cells; the
  // position's own y when it is not over walkable ground.
  float GroundHeight(glm::vec3 position) const;
  // A walkable point within `radius` of the centre that a walker standing at the centre can
  // reach. False after a bounded number of tries finds none (the centre is off the grid, or
  // the circle is almost all blocked).
  bool RandomPoint(glm::vec3 center, float radius, Random& random, glm::vec3& out) const;
  // Both points snapped to the grid (within `snapDistance`), then A* and line-of-sight
  // smoothing. `corners` gets the snapped start, the corners, and the snapped goal.
  NavPathResult FindPath(glm::vec3 start, glm::vec3 goal, std::vector<glm::vec3>& corners,
                         float snapDistance = 2.0f);
  // Whether a walker can go straight from a to b (both over walkable, connected ground).
  bool LineOfSight(glm::vec3 a, glm::vec3 b) const;

 private:
  bool Connected(int fromIndex, int toIndex) const;  // neighbours: both walkable, step ok
  bool NearestCell(glm::vec3 position, float maxDistance, int& x, int& z) const;
  void BakeGround(int index, const Physics& physics);
  void BlockByObstacle(const NavObstacle& obstacle, const NavCellArea& area);
  bool Blocks(const NavObstacle& obstacle, int index) const;
  void NumberRegions();
  bool Search(int startIndex, int goalIndex);
  void Smooth(glm::vec3 start, glm::vec3 goal, std::vector<glm::vec3>& corners) const;
  NavCellArea AreaOf(glm::vec2 worldMin, glm::vec2 worldMax) const;

  NavGridSettings settings_;
  int width_ = 0;
  int depth_ = 0;
  bool baked_ = false;
  uint64_t generation_ = 0;
  std::vector<float> heights_;      // ground height per cell
  std::vector<uint8_t> walkable_;   // 1 where a walker may stand
  std::vector<int> regions_;        // connected-area number, kNoRegion where not walkable
  std::vector<uint8_t> links_;      // bit d: a walker may step in direction d (see kStepX)
  std::vector<uint8_t> dirty_;      // 1 while queued in dirtyCells_
  std::vector<int> dirtyCells_;
  NavCellArea dirtyArea_;           // bounding rectangle of dirtyCells_

  // Search buffers, sized to the grid once. A cell's entries are valid when its stamp equals
  // the running search's number, so nothing is cleared between searches.
  struct OpenEntry {
    float cost;  // g + heuristic
    int index;
  };
  struct SearchNode {
    float cost = 0.0f;     // of the cheapest way found from the start
    int cameFrom = -1;     // the cell before on that way
    uint32_t seen = 0;     // search number when the cell was first reached
    uint32_t closed = 0;   // search number when its cheapest way was settled
  };
  std::vector<SearchNode> nodes_;
  std::vector<OpenEntry> open_;
  std::vector<int> cellPath_;
  std::vector<int> floodStack_;
  uint32_t searchNumber_ = 0;
};

}  // namespace engine
