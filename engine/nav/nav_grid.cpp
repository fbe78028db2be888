/*
 * Samples the physics world into a grid of square cells, one ground height each, and answers
 * height, nearest-point, sight-line and path queries on it. Configure lays out the arrays,
 * MarkDirty gathers cells, and Rebake measures their ground, closes those near obstacles and
 * renumbers links and regions, in that order because each step reads the one before. FindPath
 * snaps both ends to open cells, compares their regions, runs an A* search over the link bits and
 * pulls the cell path straight. The search works in member arrays, so one grid runs one search at
 * a time.
 */
#include "engine/nav/nav_grid.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"

namespace engine {

namespace {

constexpr float kDiagonal = 1.41421356f;
// The four straight steps come first and the four diagonals last. The d >= 4 tests rely on that
// order, and bit d in links_ stands for entry d here.
constexpr int kStepX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kStepZ[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr int kRandomTries = 24;
// Open ground is full of equally short ways; weighing the estimate a hair above the truth
// makes the search follow one of them instead of widening over all. Paths stay within a
// thousandth of the shortest.
constexpr float kTieBreak = 1.001f;
constexpr int kMaxCellsPerSide = 1024;  // a typo in the bounds must not ask for gigabytes

// Octile distance in cells: the exact cost of an unobstructed 8-way walk.
float Octile(int dx, int dz) {
  dx = std::abs(dx);
  dz = std::abs(dz);
  // For 5 by 2 cells: 7 - 0.586 * 2 = 5.83, the same as three straight steps and two diagonal
  // ones.
  return static_cast<float>(dx + dz) + (kDiagonal - 2.0f) * static_cast<float>(std::min(dx, dz));
}

}  // namespace

// ---- obstacles -----------------------------------------------------------------------------

NavObstacle NavObstacle::FromBox(const OrientedBox& box) {
  NavObstacle obstacle;
  obstacle.kind = Kind::Box;
  obstacle.box = box;
  // Half the size of the upright box that encloses the turned one: each axis adds its share to x,
  // y and z. A box with half sizes of 1, yawed 45 degrees, reaches 0.707 + 0.707 = 1.414 along x
  // and z.
  glm::vec3 extent(0.0f);
  for (int i = 0; i < 3; ++i) extent += glm::abs(box.axes[i]) * box.halfSize[i];
  obstacle.footprintMin = {box.center.x - extent.x, box.center.z - extent.z};
  obstacle.footprintMax = {box.center.x + extent.x, box.center.z + extent.z};
  obstacle.bottom = box.center.y - extent.y;
  obstacle.top = box.center.y + extent.y;
  return obstacle;
}

NavObstacle NavObstacle::FromSphere(const WorldSphere& sphere) {
  NavObstacle obstacle;
  obstacle.kind = Kind::Sphere;
  obstacle.sphere = sphere;
  obstacle.footprintMin = {sphere.center.x - sphere.radius, sphere.center.z - sphere.radius};
  obstacle.footprintMax = {sphere.center.x + sphere.radius, sphere.center.z + sphere.radius};
  obstacle.bottom = sphere.center.y - sphere.radius;
  obstacle.top = sphere.center.y + sphere.radius;
  return obstacle;
}

// Compares exactly, so the slightest move makes two obstacles differ. Only the shape that belongs
// to the kind is looked at; footprint, bottom and top follow from it.
bool NavObstacle::operator==(const NavObstacle& other) const {
  if (kind != other.kind) return false;
  if (kind == Kind::Sphere)
    return sphere.center == other.sphere.center && sphere.radius == other.sphere.radius;
  return box.center == other.box.center && box.halfSize == other.box.halfSize &&
         box.axes[0] == other.box.axes[0] && box.axes[1] == other.box.axes[1] &&
         box.axes[2] == other.box.axes[2];
}

// ---- layout --------------------------------------------------------------------------------

void NavGrid::Configure(const NavGridSettings& settings) {
  // Wipes all cell data, so nothing is walkable until the next bake. generation_ is not reset, so
  // the next bake still gives a number that differs from the one held by paths planned earlier.
  settings_ = settings;
  // Written as a negation so that NaN fails it too, as do the bounds tests below.
  if (!(settings_.cellSize > 0.01f)) {
    Log::Error(fmt::format("NavGrid: cell size {} is not usable, taking 0.5", settings_.cellSize));
    settings_.cellSize = 0.5f;
  }
  glm::vec2& low = settings_.boundsMin;
  glm::vec2& high = settings_.boundsMax;
  if (!(high.x > low.x) || !(high.y > low.y)) {
    Log::Error("NavGrid: empty bounds, taking one cell around the lower corner");
    // Works per axis: a side that already spans at least one cell keeps its length.
    high = glm::max(high, low + glm::vec2(settings_.cellSize));
  }
  const glm::vec2 size = high - low;
  // Rounds up, so the grid may reach past the upper bound: 10.2 m in cells of 0.5 m gives 21
  // cells, or 10.5 m.
  width_ = std::clamp(static_cast<int>(std::ceil(size.x / settings_.cellSize)), 1, kMaxCellsPerSide);
  depth_ = std::clamp(static_cast<int>(std::ceil(size.y / settings_.cellSize)), 1, kMaxCellsPerSide);
  // The cut keeps the lower corner; ground beyond the last cell counts as off the grid.
  if (size.x / settings_.cellSize > kMaxCellsPerSide || size.y / settings_.cellSize > kMaxCellsPerSide)
    Log::Error(fmt::format("NavGrid: bounds too large for cell size {}, cut to {} cells a side",
                           settings_.cellSize, kMaxCellsPerSide));
  settings_.agentRadius = std::max(0.0f, settings_.agentRadius);
  settings_.maxStep = std::max(0.0f, settings_.maxStep);

  const size_t count = static_cast<size_t>(CellCount());
  heights_.assign(count, 0.0f);
  walkable_.assign(count, 0);
  regions_.assign(count, kNoRegion);
  links_.assign(count, 0);
  dirty_.assign(count, 0);
  dirtyCells_.clear();
  dirtyArea_ = {};
  nodes_.assign(count, SearchNode{});
  open_.clear();
  // Twice the cell count, because a cell is pushed again whenever a cheaper way to it turns up.
  // The path and the flood stack hold each cell at most once, so one count is enough for them.
  open_.reserve(count * 2);
  cellPath_.reserve(count);
  floodStack_.reserve(count);
  searchNumber_ = 0;
  baked_ = false;
}

// A cell column or row for a world coordinate, clamped to one past either end of the grid
// first: a collider scaled out of all proportion must not overflow the conversion.
static int CellAlong(float world, float origin, float cell, int count) {
  // Floor, not a bare cast, which would round towards zero and put -0.3 into cell 0.
  const float along = std::floor((world - origin) / cell);
  if (!(along > -1.0f)) return -1;  // also NaN
  if (along > static_cast<float>(count)) return count;
  return static_cast<int>(along);
}

// Both ends are inclusive. An area wholly off the grid comes out with a minimum above its maximum:
// left of the grid minX is 0 and maxX is -1, so loops over it do nothing.
NavCellArea NavGrid::AreaOf(glm::vec2 worldMin, glm::vec2 worldMax) const {
  const float cell = settings_.cellSize;
  const glm::vec2 origin = settings_.boundsMin;
  NavCellArea area;
  area.minX = std::max(0, CellAlong(worldMin.x, origin.x, cell, width_));
  area.minZ = std::max(0, CellAlong(worldMin.y, origin.y, cell, depth_));
  area.maxX = std::min(width_ - 1, CellAlong(worldMax.x, origin.x, cell, width_));
  area.maxZ = std::min(depth_ - 1, CellAlong(worldMax.y, origin.y, cell, depth_));
  return area;
}

glm::vec3 NavGrid::CellCenter(int x, int z) const {
  const float cell = settings_.cellSize;
  // Half a cell in from the lower edge: with bounds from -10 and cells of 0.5 m, column 27 has its
  // centre at 3.75. The indices must lie on the grid, as heights_ is read unchecked.
  return {settings_.boundsMin.x + (static_cast<float>(x) + 0.5f) * cell, heights_[Index(x, z)],
          settings_.boundsMin.y + (static_cast<float>(z) + 0.5f) * cell};
}

bool NavGrid::CellOf(glm::vec3 position, int& x, int& z) const {
  if (width_ == 0) return false;
  const float fx = (position.x - settings_.boundsMin.x) / settings_.cellSize;
  const float fz = (position.z - settings_.boundsMin.y) / settings_.cellSize;
  // The first test is a negation so that NaN counts as outside. On failure x and z keep what the
  // caller put in them.
  if (!(fx >= 0.0f && fz >= 0.0f) || fx >= static_cast<float>(width_) || fz >= static_cast<float>(depth_))
    return false;
  x = static_cast<int>(fx);
  z = static_cast<int>(fz);
  return x < width_ && z < depth_;
}

bool NavGrid::Walkable(int x, int z) const {
  // The range is tested before the array is read, so callers may pass neighbours that lie off the
  // grid.
  return x >= 0 && z >= 0 && x < width_ && z < depth_ && walkable_[Index(x, z)] != 0;
}

// ---- baking --------------------------------------------------------------------------------

void NavGrid::MarkAllDirty() { MarkDirty(settings_.boundsMin, settings_.boundsMax); }

void NavGrid::MarkDirty(glm::vec2 worldMin, glm::vec2 worldMax) {
  // An obstacle closes cells up to the radius plus half a cell away, so the change must be spread
  // at least that far. With a radius of 0.4 and cells of 0.5, Blocks reaches 0.65 m and this grows
  // by 0.9 m.
  const float grow = settings_.agentRadius + settings_.cellSize;
  const NavCellArea area = AreaOf(worldMin - glm::vec2(grow), worldMax + glm::vec2(grow));
  if (area.Empty()) return;
  for (int z = area.minZ; z <= area.maxZ; ++z)
    for (int x = area.minX; x <= area.maxX; ++x) {
      const int index = Index(x, z);
      // Lists each cell once however many marked areas overlap, which also keeps the count
      // returned by Rebake right.
      if (dirty_[index]) continue;
      dirty_[index] = 1;
      dirtyCells_.push_back(index);
    }
  // The rectangle around all marked areas. It may take in cells that are not dirty, which is why
  // BlockByObstacle tests the flag as well.
  if (dirtyArea_.Empty()) {
    dirtyArea_ = area;
  } else {
    dirtyArea_.minX = std::min(dirtyArea_.minX, area.minX);
    dirtyArea_.minZ = std::min(dirtyArea_.minZ, area.minZ);
    dirtyArea_.maxX = std::max(dirtyArea_.maxX, area.maxX);
    dirtyArea_.maxZ = std::max(dirtyArea_.maxZ, area.maxZ);
  }
}

void NavGrid::BakeGround(int index, const Physics& physics) {
  const int x = index % width_;
  const int z = index / width_;
  const float cell = settings_.cellSize;
  const glm::vec3 top{settings_.boundsMin.x + (static_cast<float>(x) + 0.5f) * cell, settings_.rayTop,
                      settings_.boundsMin.y + (static_cast<float>(z) + 0.5f) * cell};
  // Closed until proven open: where the ray meets nothing, the cell stays shut at the height of
  // rayBottom.
  walkable_[index] = 0;
  heights_[index] = settings_.rayBottom;
  // A single ray through the centre speaks for the whole cell, so anything narrower than a cell
  // can be missed.
  const auto hit = physics.Raycast(Ray{top, {0.0f, -1.0f, 0.0f}}, settings_.rayTop - settings_.rayBottom,
                                   settings_.walkableLayers, TriggerHits::Ignore);
  if (!hit) return;
  heights_[index] = hit->point.y;
  // The upward part of a unit normal is the cosine of the slope: a limit of 45 degrees asks for at
  // least 0.707. The small allowance below lets ground exactly at the limit pass despite rounding.
  const float minUp = std::cos(glm::radians(std::clamp(settings_.maxSlope, 0.0f, 90.0f)));
  if (hit->normal.y + 1e-4f >= minUp) walkable_[index] = 1;
}

bool NavGrid::Blocks(const NavObstacle& obstacle, int index) const {
  // The band of air a walker fills over this cell: low things are stepped over, high ones
  // walked under.
  const float ground = heights_[index];
  const float low = ground + settings_.maxStep;
  const float high = ground + settings_.agentHeight;
  // With ground at 0, a step of 0.4 and a height of 1.8, a crate with its top at 0.3 and a beam
  // with its underside at 2.0 both leave the cell open.
  if (obstacle.top <= low || obstacle.bottom >= high) return false;
  const int x = index % width_;
  const int z = index / width_;
  const glm::vec3 center = CellCenter(x, z);
  // Half a cell more than the radius: a walker anywhere inside an open cell then keeps at
  // least the radius less a fifth of a cell from the obstacle.
  const float radius = settings_.agentRadius + settings_.cellSize * 0.5f;
  if (obstacle.kind == NavObstacle::Kind::Sphere) {
    const WorldSphere& sphere = obstacle.sphere;
    // How far the sphere's centre lies above or below the band. The slice is the widest circle the
    // sphere shows within it: a radius of 1 with its centre 0.6 above the band leaves sqrt(1 -
    // 0.36) = 0.8.
    const float dy = std::max({0.0f, low - sphere.center.y, sphere.center.y - high});
    const float slice = std::sqrt(std::max(0.0f, sphere.radius * sphere.radius - dy * dy));
    const glm::vec2 offset{center.x - sphere.center.x, center.z - sphere.center.z};
    return glm::dot(offset, offset) <= (slice + radius) * (slice + radius);
  }
  // Nearest point of the box to the cell's column, measured across the ground.
  const OrientedBox& box = obstacle.box;
  const glm::vec3 probe{center.x, std::clamp(box.center.y, low, high), center.z};
  const glm::vec3 offset = probe - box.center;
  // Measures the offset along each box axis and cuts it at the half size, which gives the box's
  // closest point to the probe. A probe inside the box is its own closest point, so the distance
  // is 0 and the cell closes.
  glm::vec3 nearest = box.center;
  for (int i = 0; i < 3; ++i)
    nearest += box.axes[i] * std::clamp(glm::dot(offset, box.axes[i]), -box.halfSize[i], box.halfSize[i]);
  const glm::vec2 across{probe.x - nearest.x, probe.z - nearest.z};
  return glm::dot(across, across) <= radius * radius;
}

void NavGrid::BlockByObstacle(const NavObstacle& obstacle, const NavCellArea& limit) {
  // The same margin as in MarkDirty; it has to cover the reach of Blocks, or cells near the rim
  // would stay open.
  const glm::vec2 grow(settings_.agentRadius + settings_.cellSize);
  NavCellArea area = AreaOf(obstacle.footprintMin - grow, obstacle.footprintMax + grow);
  area.minX = std::max(area.minX, limit.minX);
  area.minZ = std::max(area.minZ, limit.minZ);
  area.maxX = std::min(area.maxX, limit.maxX);
  area.maxZ = std::min(area.maxZ, limit.maxZ);
  for (int z = area.minZ; z <= area.maxZ; ++z)
    for (int x = area.minX; x <= area.maxX; ++x) {
      const int index = Index(x, z);
      // Cells that are not dirty keep the result of an earlier bake. The two cheap tests come
      // first to spare the geometry in Blocks.
      if (dirty_[index] && walkable_[index] && Blocks(obstacle, index)) walkable_[index] = 0;
    }
}

// Takes the full list of obstacles, not just the changed ones: BakeGround reopens each dirty cell
// that has good ground, and any obstacle left out would no longer close it. With nothing dirty it
// returns 0 and leaves generation_ alone, so walking agents do not plan again.
int NavGrid::Rebake(const Physics& physics, const std::vector<NavObstacle>& obstacles) {
  const int baked = static_cast<int>(dirtyCells_.size());
  if (baked == 0) return 0;
  for (const int index : dirtyCells_) BakeGround(index, physics);
  for (const NavObstacle& obstacle : obstacles) BlockByObstacle(obstacle, dirtyArea_);
  // Cleared only after the obstacles are done, since BlockByObstacle reads the flags.
  for (const int index : dirtyCells_) dirty_[index] = 0;
  dirtyCells_.clear();
  dirtyArea_ = {};
  // Done for the whole grid even after a small change: closing one cell in a doorway can split a
  // region far beyond the dirty area.
  NumberRegions();
  baked_ = true;
  ++generation_;
  return baked;
}

int NavGrid::Bake(const Physics& physics, const std::vector<NavObstacle>& obstacles) {
  Configure(settings_);
  MarkAllDirty();
  return Rebake(physics, obstacles);
}

// Tests only the far cell for being open and does not test that the two are neighbours; both are
// up to the caller. The allowance lets a step of exactly maxStep pass.
bool NavGrid::Connected(int from, int to) const {
  return walkable_[to] && std::abs(heights_[to] - heights_[from]) <= settings_.maxStep + 1e-4f;
}

void NavGrid::NumberRegions() {
  // Which ways each cell may be left, worked out once here so searches and floods need only
  // read a bit. Diagonals only where both side cells are open: a walker never clips a corner.
  for (int z = 0; z < depth_; ++z)
    for (int x = 0; x < width_; ++x) {
      const int index = Index(x, z);
      uint8_t links = 0;
      if (walkable_[index]) {
        for (int d = 0; d < 8; ++d) {
          const int nx = x + kStepX[d];
          const int nz = z + kStepZ[d];
          // A link never leads off the grid, so Search and the flood below can follow the bits
          // without checking bounds.
          if (nx < 0 || nz < 0 || nx >= width_ || nz >= depth_) continue;
          if (!Connected(index, Index(nx, nz))) continue;
          if (d >= 4 && (!Connected(index, Index(nx, z)) || !Connected(index, Index(x, nz)))) continue;
          // A cell that may be left only towards +x and diagonally towards +x +z holds bits 0 and
          // 4, the value 17.
          links |= static_cast<uint8_t>(1u << d);
        }
      }
      links_[index] = links;
    }

  std::fill(regions_.begin(), regions_.end(), kNoRegion);
  int next = 0;
  for (int seed = 0; seed < CellCount(); ++seed) {
    // Each open cell that no earlier flood has reached starts a region of its own. Closed cells
    // keep kNoRegion.
    if (!walkable_[seed] || regions_[seed] != kNoRegion) continue;
    regions_[seed] = next;
    floodStack_.clear();
    floodStack_.push_back(seed);
    while (!floodStack_.empty()) {
      const int index = floodStack_.back();
      floodStack_.pop_back();
      for (int d = 0; d < 8; ++d) {
        if (!(links_[index] & (1u << d))) continue;
        // A step in x moves the index by 1 and a step in z by a full row: in a grid 100 wide, (-1,
        // +1) adds 99.
        const int neighbour = index + kStepX[d] + kStepZ[d] * width_;
        if (regions_[neighbour] != kNoRegion) continue;
        // Numbered when pushed rather than when popped, so no cell gets onto the stack twice.
        regions_[neighbour] = next;
        floodStack_.push_back(neighbour);
      }
    }
    ++next;
  }
}

// ---- point queries -------------------------------------------------------------------------

bool NavGrid::NearestCell(glm::vec3 position, float maxDistance, int& outX, int& outZ) const {
  if (!baked_) return false;
  const float cell = settings_.cellSize;
  const float fx = (position.x - settings_.boundsMin.x) / cell;
  const float fz = (position.z - settings_.boundsMin.y) / cell;
  if (!(std::abs(fx) < 1e6f) || !(std::abs(fz) < 1e6f)) return false;  // far off, or not a number
  const int cx = static_cast<int>(std::floor(fx));
  const int cz = static_cast<int>(std::floor(fz));
  // An open cell under the position wins outright, whatever maxDistance is.
  if (Walkable(cx, cz)) {
    outX = cx;
    outZ = cz;
    return true;
  }
  // Rings of cells outwards; a ring further than the best distance found cannot do better.
  const float reach = std::min(std::max(0.0f, maxDistance) / cell, static_cast<float>(width_ + depth_));
  // One ring more than the reach, because ring n may begin only n - 1 cells away. For 2 m and
  // cells of 0.5 m that makes 5 rings, the fifth starting at exactly 2 m. Capping the reach by the
  // grid's size keeps a huge maxDistance from running on.
  const int rings = static_cast<int>(std::ceil(reach)) + 1;
  // Squared, like the distances below. Starting at the limit lets one comparison both refuse cells
  // too far off and keep the nearest.
  float best = maxDistance * maxDistance;
  bool found = false;
  for (int ring = 1; ring <= rings; ++ring) {
    const float ringDistance = (static_cast<float>(ring) - 1.0f) * cell;
    if (found && ringDistance * ringDistance > best) break;
    for (int z = cz - ring; z <= cz + ring; ++z) {
      if (z < 0 || z >= depth_) continue;
      const bool edgeRow = z == cz - ring || z == cz + ring;
      // Visits only the rim: the top and bottom rows in full, the rows between at their two ends.
      // Ring 2 looks at 16 cells, not 25.
      for (int x = cx - ring; x <= cx + ring; x += edgeRow ? 1 : 2 * ring) {
        if (!Walkable(x, z)) continue;
        // Distance to the nearest point of the cell's square.
        const float minX = settings_.boundsMin.x + static_cast<float>(x) * cell;
        const float minZ = settings_.boundsMin.y + static_cast<float>(z) * cell;
        const float dx = position.x - std::clamp(position.x, minX, minX + cell);
        const float dz = position.z - std::clamp(position.z, minZ, minZ + cell);
        const float distance = dx * dx + dz * dz;
        if (distance <= best) {
          best = distance;
          outX = x;
          outZ = z;
          found = true;
        }
      }
    }
  }
  return found;
}

bool NavGrid::SamplePosition(glm::vec3 position, float maxDistance, glm::vec3& out) const {
  int x = 0, z = 0;
  if (!NearestCell(position, maxDistance, x, z)) return false;
  int ownX = -1, ownZ = -1;
  // A point already in an open cell keeps its x and z; only its height is set to the ground.
  if (CellOf(position, ownX, ownZ) && ownX == x && ownZ == z) {
    out = {position.x, GroundHeight(position), position.z};
    return true;
  }
  // The nearest point of that cell, pulled a hair inside so it maps back to the same cell.
  const float cell = settings_.cellSize;
  const float inset = cell * 0.01f;
  const float minX = settings_.boundsMin.x + static_cast<float>(x) * cell;
  const float minZ = settings_.boundsMin.y + static_cast<float>(z) * cell;
  out.x = std::clamp(position.x, minX + inset, minX + cell - inset);
  out.z = std::clamp(position.z, minZ + inset, minZ + cell - inset);
  // The cell's own height goes in as y because GroundHeight hands y back unchanged when it finds
  // no walkable cell.
  out.y = GroundHeight({out.x, heights_[Index(x, z)], out.z});
  return true;
}

float NavGrid::GroundHeight(glm::vec3 position) const {
  int x = 0, z = 0;
  // Off the grid, over a closed cell or before the first bake the given height comes back, so a
  // caller can set the result without a check.
  if (!baked_ || !CellOf(position, x, z) || !walkable_[Index(x, z)]) return position.y;
  // Bilinear over the four nearest cell centres, leaving out the ones a walker couldn't step to.
  const float cell = settings_.cellSize;
  // Taking off half a cell counts from cell centres instead of edges. A position 3.2 cells in
  // becomes 2.7, so column 2 gets a share of 0.3 and column 3 one of 0.7.
  const float fx = (position.x - settings_.boundsMin.x) / cell - 0.5f;
  const float fz = (position.z - settings_.boundsMin.y) / cell - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx));
  const int z0 = static_cast<int>(std::floor(fz));
  const float tx = fx - static_cast<float>(x0);
  const float tz = fz - static_cast<float>(z0);
  const int own = Index(x, z);
  float sum = 0.0f;
  float weight = 0.0f;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int sx = x0 + i;
      const int sz = z0 + j;
      if (!Walkable(sx, sz) || !Connected(own, Index(sx, sz))) continue;
      const float w = (i ? tx : 1.0f - tx) * (j ? tz : 1.0f - tz);
      sum += w * heights_[Index(sx, sz)];
      weight += w;
    }
  // Dividing by the weights actually used makes up for cells left out: if a quarter is skipped and
  // the rest lies at 1.0, the result is 0.75 / 0.75 = 1.0 and not a dip to 0.75.
  return weight > 1e-6f ? sum / weight : heights_[own];
}

bool NavGrid::RandomPoint(glm::vec3 center, float radius, Random& random, glm::vec3& out) const {
  int cx = 0, cz = 0;
  if (!NearestCell(center, settings_.cellSize * 2.0f, cx, cz)) return false;
  // Points are accepted only from this region, so none lands on ground cut off from the centre.
  const int region = regions_[Index(cx, cz)];
  radius = std::max(0.0f, radius);
  for (int attempt = 0; attempt < kRandomTries; ++attempt) {
    // Uniform over the disc: the square root keeps points from bunching at the centre.
    const float angle = random.Range(0.0f, 6.2831853f);
    const float distance = radius * std::sqrt(random.Value01());
    const glm::vec3 candidate{center.x + std::cos(angle) * distance, center.y,
                              center.z + std::sin(angle) * distance};
    int x = 0, z = 0;
    // Also refuses closed cells: they carry kNoRegion, while the region sought belongs to an open
    // cell.
    if (!CellOf(candidate, x, z) || regions_[Index(x, z)] != region) continue;
    out = {candidate.x, GroundHeight(candidate), candidate.z};
    return true;
  }
  // The tries are limited, so a disc with little open ground in it can fail even though a fitting
  // point exists.
  return false;
}

// ---- paths ---------------------------------------------------------------------------------

bool NavGrid::LineOfSight(glm::vec3 a, glm::vec3 b) const {
  int x = 0, z = 0, endX = 0, endZ = 0;
  if (!CellOf(a, x, z) || !CellOf(b, endX, endZ)) return false;
  // Only the first cell is tested here; the loop tests each further cell as it enters it.
  if (!walkable_[Index(x, z)]) return false;
  // Walks every cell the segment touches (a grid traversal); where it passes exactly through
  // a cell corner, both side cells must be open as well.
  const float cell = settings_.cellSize;
  const float ax = (a.x - settings_.boundsMin.x) / cell;
  const float az = (a.z - settings_.boundsMin.y) / cell;
  const float dx = (b.x - a.x) / cell;
  const float dz = (b.z - a.z) / cell;
  const int stepX = dx > 0.0f ? 1 : -1;
  const int stepZ = dz > 0.0f ? 1 : -1;
  const float inf = 1e30f;
  // Positions along the segment run from 0 to 1. deltaX is the share needed to cross one column
  // and nextX the share at which the next column border comes. From x = 0.5 with dx = 4 cells
  // these are 0.25 and 0.125.
  const float deltaX = dx != 0.0f ? std::abs(1.0f / dx) : inf;
  const float deltaZ = dz != 0.0f ? std::abs(1.0f / dz) : inf;
  float nextX = dx != 0.0f ? (stepX > 0 ? (static_cast<float>(x) + 1.0f - ax) : (ax - static_cast<float>(x))) * deltaX : inf;
  float nextZ = dz != 0.0f ? (stepZ > 0 ? (static_cast<float>(z) + 1.0f - az) : (az - static_cast<float>(z))) * deltaZ : inf;
  int current = Index(x, z);
  // Each pass brings the walk at least one cell nearer in x or z, so the sum of both differences
  // is enough; the bound makes sure the loop ends whatever rounding does.
  const int limit = std::abs(endX - x) + std::abs(endZ - z) + 2;
  constexpr float kTie = 1e-5f;
  for (int guard = 0; guard < limit && (x != endX || z != endZ); ++guard) {
    // A column or row already reached is never left: an end point on a cell border would
    // otherwise be stepped past.
    const float towardX = x == endX ? inf : nextX;
    const float towardZ = z == endZ ? inf : nextZ;
    if (std::abs(towardX - towardZ) < kTie) {
      if (!Walkable(x + stepX, z) || !Connected(current, Index(x + stepX, z))) return false;
      if (!Walkable(x, z + stepZ) || !Connected(current, Index(x, z + stepZ))) return false;
      x += stepX;
      z += stepZ;
      nextX += deltaX;
      nextZ += deltaZ;
    } else if (towardX < towardZ) {
      x += stepX;
      nextX += deltaX;
    } else {
      z += stepZ;
      nextZ += deltaZ;
    }
    // Has to come before Index and Connected, which do not check that the cell is on the grid.
    if (!Walkable(x, z)) return false;
    const int next = Index(x, z);
    if (!Connected(current, next)) return false;
    current = next;
  }
  return x == endX && z == endZ;
}

// A* from start to goal, leaving the way back in cameFrom for FindPath to read. Nodes are stamped
// with the number of the search that wrote them, so entries from earlier searches count as unseen
// and the array need not be cleared each time.
bool NavGrid::Search(int startIndex, int goalIndex) {
  if (++searchNumber_ == 0) {  // the stamps wrapped: start them afresh
    std::fill(nodes_.begin(), nodes_.end(), SearchNode{});
    searchNumber_ = 1;
  }
  const uint32_t number = searchNumber_;
  const int goalX = goalIndex % width_;
  const int goalZ = goalIndex / width_;
  // The standard heap functions keep the largest entry in front; comparing the other way round
  // puts the cheapest there.
  const auto later = [](const OpenEntry& a, const OpenEntry& b) { return a.cost > b.cost; };
  open_.clear();
  nodes_[startIndex] = {0.0f, -1, number, 0};
  open_.push_back({Octile(startIndex % width_ - goalX, startIndex / width_ - goalZ), startIndex});
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), later);
    const int index = open_.back().index;
    open_.pop_back();
    SearchNode& node = nodes_[index];
    if (node.closed == number) continue;  // a stale, costlier entry
    node.closed = number;
    // Tested when the goal is taken from the heap, not when first seen, so a cheaper way found in
    // between can still replace the first.
    if (index == goalIndex) return true;
    const int x = index % width_;
    const int z = index / width_;
    const unsigned links = links_[index];
    for (int d = 0; d < 8; ++d) {
      if (!(links & (1u << d))) continue;
      const int nx = x + kStepX[d];
      const int nz = z + kStepZ[d];
      const int neighbour = index + kStepX[d] + kStepZ[d] * width_;
      SearchNode& other = nodes_[neighbour];
      if (other.closed == number) continue;
      const float cost = node.cost + (d >= 4 ? kDiagonal : 1.0f);
      // The stored cost counts only if this search wrote it. A cheaper way overwrites the node and
      // pushes a second entry; the older one is dropped when it surfaces, as the cell is closed by
      // then.
      if (other.seen == number && cost >= other.cost) continue;
      other = {cost, index, number, 0};
      open_.push_back({cost + kTieBreak * Octile(nx - goalX, nz - goalZ), neighbour});
      std::push_heap(open_.begin(), open_.end(), later);
    }
  }
  return false;
}

void NavGrid::Smooth(glm::vec3 start, glm::vec3 goal, std::vector<glm::vec3>& corners) const {
  // Candidates in walking order: the start, its cell's centre, the centres of the cells where
  // the walk turns, the goal's cell centre, the goal. Each sees the next (a straight run of
  // open cells, or a point inside its own cell), so the greedy pull always finds a corner.
  // cellPath_ runs goal to start.
  corners.clear();
  corners.push_back(start);
  glm::vec3 anchor = start;
  glm::vec3 lastVisible = start;
  // lastVisible is the furthest candidate so far that the anchor can see. When a new one is
  // hidden, lastVisible becomes a corner and the next anchor.
  const auto consider = [&](glm::vec3 candidate) {
    if (!LineOfSight(anchor, candidate)) {
      corners.push_back(lastVisible);
      anchor = lastVisible;
    }
    lastVisible = candidate;
  };
  const int count = static_cast<int>(cellPath_.size());
  for (int i = count - 1; i >= 0; --i) {
    const int index = cellPath_[i];
    // Skips cells in the middle of a straight run, where the step in equals the step out. In a
    // grid 100 wide, 5, 105, 205 steps by 100 twice and drops 105; 5, 105, 206 turns there and
    // keeps it. The range test keeps both ends and stops the neighbours being read past the array.
    if (i > 0 && i < count - 1 && index - cellPath_[i + 1] == cellPath_[i - 1] - index) continue;
    consider(CellCenter(index % width_, index / width_));
  }
  consider(goal);
  // consider only ever adds the candidate before the current one, so the goal has to be added by
  // hand.
  corners.push_back(goal);
}

NavPathResult NavGrid::FindPath(glm::vec3 start, glm::vec3 goal, std::vector<glm::vec3>& corners,
                                float snapDistance) {
  // Cleared first, so every failure hands back an empty list.
  corners.clear();
  if (!baked_) return NavPathResult::NoGrid;
  glm::vec3 from, to;
  if (!SamplePosition(start, snapDistance, from)) return NavPathResult::StartOffGrid;
  if (!SamplePosition(goal, snapDistance, to)) return NavPathResult::GoalOffGrid;
  int sx = 0, sz = 0, gx = 0, gz = 0;
  // The results need no check: SamplePosition has just placed both points inside open cells.
  CellOf(from, sx, sz);
  CellOf(to, gx, gz);
  const int startIndex = Index(sx, sz);
  const int goalIndex = Index(gx, gz);
  // Refuses cut-off goals by comparing two numbers; Search would have to exhaust the start's whole
  // surroundings to find out.
  if (regions_[startIndex] != regions_[goalIndex]) return NavPathResult::Unreachable;
  if (!Search(startIndex, goalIndex)) return NavPathResult::Unreachable;
  cellPath_.clear();
  // Only the start has -1 as its predecessor, which ends the chain. The cells come out from goal
  // to start, the order Smooth expects.
  for (int index = goalIndex; index != -1; index = nodes_[index].cameFrom) cellPath_.push_back(index);
  if (LineOfSight(from, to)) {
    corners.push_back(from);
    corners.push_back(to);
  } else {
    Smooth(from, to, corners);
  }
  return NavPathResult::Found;
}

}  // namespace engine
