/*
 * Decides which grid cells need baking again by comparing two collider lists, the last refresh's
 * and this one's. Gather builds the new list, Refresh pairs it with the old one and marks changed
 * footprints dirty, and the grid then re-bakes the dirty cells against the full obstacle list. The
 * frame hook and the queries share refreshedFrame_, so whichever comes first in a frame does the
 * work. Configure and Clear drop the old list, because it describes a layout that is gone.
 */
#include "engine/nav/nav_world.h"

#include "engine/object/scene_object.h"
#include "engine/physics/physics.h"

namespace engine {

NavWorld::NavWorld(World& world) : world_(world) {
  // The hook captures this, so the destructor has to remove it before the object goes.
  hook_ = world_.AddFrameHook(FrameStage::EarlyFrame, [this] { RefreshIfStale(); });
}

NavWorld::~NavWorld() { world_.RemoveFrameHook(hook_); }

NavWorld& NavWorld::Of(World& world) {
  if (NavWorld* nav = world.FindService<NavWorld>()) return *nav;
  return *world.SetService(std::make_unique<NavWorld>(world));
}

void NavWorld::Configure(const NavGridSettings& settings) {
  if (configured_ && settings == requested_) return;  // the cached bake still holds
  requested_ = settings;
  grid_.Configure(settings);
  grid_.MarkAllDirty();
  tracked_.clear();
  configured_ = true;
  // No real frame count matches this value, so a query later in the same frame still refreshes and
  // bakes the new layout.
  refreshedFrame_ = UINT64_MAX;
}

void NavWorld::Clear() {
  configured_ = false;
  grid_.Configure(NavGridSettings{});  // an empty, unbaked grid
  tracked_.clear();
  obstacles_.clear();
}

// ---- keeping the bake in step --------------------------------------------------------------

bool NavWorld::Tracked::Same(const Tracked& other) const {
  if (collider != other.collider || ground != other.ground || walkable != other.walkable ||
      obstacle != other.obstacle)
    return false;
  // A plane leaves shape at its defaults, so only its normal and distance can show that it moved.
  if (ground) return plane.normal == other.plane.normal && plane.distance == other.plane.distance;
  return shape == other.shape;
}

void NavWorld::Gather(std::vector<Tracked>& out) const {
  out.clear();
  const Physics* physics = world_.FindService<Physics>();
  // Without Physics the list stays empty, and Refresh then treats each tracked collider as gone.
  if (!physics) return;
  const NavGridSettings& settings = grid_.Settings();
  for (const Collider* collider : physics->Colliders()) {
    if (collider->isTrigger) continue;  // trigger volumes are for contacts, not for feet
    const int layer = collider->Object().Layer();
    Tracked entry;
    entry.collider = collider;
    entry.walkable = InLayerMask(layer, settings.walkableLayers);
    entry.obstacle = InLayerMask(layer, settings.obstacleLayers);
    if (!entry.walkable && !entry.obstacle) continue;
    switch (collider->GetShape()) {
      case Collider::Shape::Ground:
        if (!entry.walkable) continue;  // a plane never blocks: it is the floor or nothing
        entry.ground = true;
        entry.obstacle = false;
        entry.plane = static_cast<const GroundCollider*>(collider)->WorldPlane();
        break;
      case Collider::Shape::Box:
        entry.shape = NavObstacle::FromBox(static_cast<const BoxCollider*>(collider)->WorldBox());
        break;
      case Collider::Shape::Sphere:
        entry.shape = NavObstacle::FromSphere(static_cast<const SphereCollider*>(collider)->WorldShape());
        break;
    }
    out.push_back(entry);
  }
}

void NavWorld::MarkChanged(const Tracked& tracked) {
  if (tracked.ground)
    grid_.MarkAllDirty();
  else
    grid_.MarkDirty(tracked.shape.footprintMin, tracked.shape.footprintMax);
}

void NavWorld::Refresh() {
  refreshedFrame_ = world_.GetClock().FrameCount();
  if (!configured_) return;
  Gather(scratch_);
  // Physics keeps its colliders in the order they came alive, so both lists run in the same
  // order and one walk pairs them; anything out of step counts as gone here and new there.
  size_t old = 0;
  size_t now = 0;
  while (old < tracked_.size() && now < scratch_.size()) {
    if (tracked_[old].collider == scratch_[now].collider) {
      if (!tracked_[old].Same(scratch_[now])) {
        // Both footprints are needed: a box sliding from x 0..1 to 5..6 has to reopen the cells it
        // left and close the ones it reached.
        MarkChanged(tracked_[old]);
        MarkChanged(scratch_[now]);
      }
      ++old;
      ++now;
    } else {
      // Only the old side advances, so the walk falls back in step after a removal: old A B C
      // against new A C marks B, then pairs C.
      MarkChanged(tracked_[old++]);
    }
  }
  for (; old < tracked_.size(); ++old) MarkChanged(tracked_[old]);
  for (; now < scratch_.size(); ++now) MarkChanged(scratch_[now]);
  tracked_.swap(scratch_);
  if (!grid_.HasDirtyCells()) return;

  obstacles_.clear();
  // The whole list goes in, not just what changed, since a dirty cell may also lie under an
  // obstacle that stayed put.
  for (const Tracked& entry : tracked_)
    if (entry.obstacle) obstacles_.push_back(entry.shape);
  const Physics* physics = world_.FindService<Physics>();
  if (!physics) physics = &Physics::Of(world_);  // no colliders at all: nothing is walkable
  lastBakedCells = grid_.Rebake(*physics, obstacles_);
  totalBakedCells += static_cast<uint64_t>(lastBakedCells);
  ++bakes;
}

void NavWorld::RefreshIfStale() {
  if (refreshedFrame_ != world_.GetClock().FrameCount()) Refresh();
}

// ---- queries -------------------------------------------------------------------------------

NavPathResult NavWorld::Plan(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
  RefreshIfStale();
  const NavPathResult result = grid_.FindPath(from, to, corners);
  if (result == NavPathResult::Found)
    ++pathsPlanned;
  else
    ++pathFailures;
  return result;
}

bool NavWorld::SamplePosition(glm::vec3 position, float maxDistance, glm::vec3& out) {
  RefreshIfStale();
  return grid_.SamplePosition(position, maxDistance, out);
}

bool NavWorld::RandomPoint(glm::vec3 center, float radius, Random& random, glm::vec3& out) {
  RefreshIfStale();
  return grid_.RandomPoint(center, radius, random, out);
}

float NavWorld::GroundHeight(glm::vec3 position) {
  RefreshIfStale();
  return grid_.GroundHeight(position);
}

bool NavWorld::Reachable(glm::vec3 from, glm::vec3 to, float snapDistance) {
  RefreshIfStale();
  glm::vec3 a, b;
  if (!grid_.SamplePosition(from, snapDistance, a) || !grid_.SamplePosition(to, snapDistance, b))
    return false;
  int ax = 0, az = 0, bx = 0, bz = 0;
  grid_.CellOf(a, ax, az);
  grid_.CellOf(b, bx, bz);
  // Region numbers are set by the bake, so this is a plain comparison: two points in region 2 are
  // connected, one in 2 and one in 3 are not.
  return grid_.Region(ax, az) == grid_.Region(bx, bz);
}

bool NavWorld::TakePlanBudget() {
  const uint64_t frame = world_.GetClock().FrameCount();
  // The count resets lazily, on the first request of a new frame. With a limit of 24, the 25th
  // call returns false and leaves the count alone.
  if (budgetFrame_ != frame) {
    budgetFrame_ = frame;
    plansThisFrame_ = 0;
  }
  if (plansThisFrame_ >= maxPlansPerFrame) return false;
  ++plansThisFrame_;
  return true;
}

}  // namespace engine
