// nav_bench - walking on location 1.
//
//   PathQuery     one path between two far walkable points of location 1's grid (A* and
//                 smoothing); goal: at most 50 microseconds median
//   Walkers200    one frame of 200 agents wandering between random points of location 1;
//                 goal: at most 1 millisecond median, and 0 allocations a frame after warm-up
//                 (counter "allocationsPerFrame")
//   FullBake      baking the whole grid from scratch (no goal; for the loading screen's budget)
//
// Location 1 as loaded has every stage shown. When its scene brings no NavSurface of its own,
// the bench lays one out in a World of its own the way the island looks (so the figures are
// the walkers' alone): the island and its land parts are walkable (each disc as three turned
// boxes), and the huts, rocks, trees and other fixtures on them are obstacles (spheres of
// their size).
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/scene_manager.h"
#include "bench/full_location.h"
#include "game/app/game_app.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "tests/support/allocation_counter.h"

namespace {

using bench::kFrame;
using bench::LoadFullLocation;
constexpr int kGroundLayer = 0;
constexpr int kObstacleLayer = 9;


// What walkers meet on location 1: the land discs and the fixtures standing on them.
struct Layout {
  struct Disc {
    glm::vec3 center;
    float radius;
    float top;  // height of the walkable surface
  };
  std::vector<Disc> lands;
  std::vector<std::pair<glm::vec3, float>> fixtures;  // foot point and radius
};

Layout ReadLayout(const engine::World& world) {
  Layout layout;
  layout.lands.push_back({{0, 0, 0}, 16.0f, 0.8f});  // the island disc (radius 10, scaled 1.6)
  const std::unordered_map<std::string, float> fixtures = {
      {"Hut", 1.0f},  {"Tent", 0.9f},  {"Cave", 2.0f}, {"Totem", 0.4f}, {"Rock", 0.6f},
      {"Boulder", 0.9f}, {"Tree", 0.4f}, {"Pine", 0.4f}, {"Bush", 0.6f}, {"Fire", 0.4f},
      {"Hill", 2.5f}, {"Peak", 2.0f},  {"Pond", 2.0f}, {"Lake", 4.0f}};
  for (const auto& object : world.Objects()) {
    if (!object->ActiveInHierarchy()) continue;
    if (object->Name() == "Land") {
      layout.lands.push_back({object->Position(), 8.0f * object->LossyScale().x, 1.0f});
      continue;
    }
    const auto it = fixtures.find(object->Name());
    if (it != fixtures.end()) layout.fixtures.push_back({object->Position(), it->second * object->LossyScale().x});
  }
  return layout;
}

// Each disc as three boxes turned 30 degrees apart, on the ground layer; each fixture a
// sphere on the obstacle layer; a surface over all of it.
void AuthorLayout(engine::World& world, const Layout& layout) {
  for (const Layout::Disc& disc : layout.lands)
    for (int turn = 0; turn < 3; ++turn) {
      engine::SceneObject* part = world.CreateObject("nav land");
      part->SetLayer(kGroundLayer);
      part->SetLocalPosition({disc.center.x, disc.top - 0.5f, disc.center.z});
      part->SetLocalRotation(glm::angleAxis(glm::radians(30.0f * static_cast<float>(turn)), glm::vec3(0, 1, 0)));
      part->AddComponent<engine::BoxCollider>()->size = {disc.radius * 1.8f, 1.0f, disc.radius * 1.8f};
    }
  for (const auto& [at, radius] : layout.fixtures) {
    engine::SceneObject* obstacle = world.CreateObject("nav obstacle");
    obstacle->SetLayer(kObstacleLayer);
    obstacle->SetLocalPosition({at.x, at.y + radius * 0.5f, at.z});
    obstacle->AddComponent<engine::SphereCollider>()->radius = radius;
  }
  engine::SceneObject* holder = world.CreateObject("nav surface");
  auto* surface = holder->AddComponent<engine::NavSurface>();
  surface->SetEnabled(false);
  surface->settings.boundsMin = {-30, -28};
  surface->settings.boundsMax = {30, 30};
  surface->settings.cellSize = 0.5f;
  surface->settings.walkableLayers = engine::LayerBit(kGroundLayer);
  surface->settings.obstacleLayers = engine::LayerBit(kObstacleLayer);
  surface->SetEnabled(true);
}

// A World holding location 1's walkable grid, baked: the game's own when its scene brings a
// NavSurface, else a bare World with location 1's layout (so only walking is measured).
// Null (with the reason) when that failed.
engine::World* PrepareLocation(game::GameApp& app, std::unique_ptr<engine::World>& bare,
                               benchmark::State& state) {
  if (!LoadFullLocation(app)) {
    state.SkipWithError("location 1 did not load");
    return nullptr;
  }
  engine::World* world = &app.World();
  if (!world->FindFirst<engine::NavSurface>()) {
    const Layout layout = ReadLayout(*world);
    bare = std::make_unique<engine::World>();
    AuthorLayout(*bare, layout);
    world = bare.get();
  }
  engine::NavWorld& nav = engine::NavWorld::Of(*world);
  nav.Refresh();
  if (!nav.Grid().Baked()) {
    state.SkipWithError("the grid did not bake");
    return nullptr;
  }
  return world;
}

// Pairs of walkable, connected points at least `apart` metres from each other.
std::vector<std::pair<glm::vec3, glm::vec3>> FarPairs(engine::NavWorld& nav, float apart, int count) {
  const engine::NavGrid& grid = nav.Grid();
  std::vector<glm::vec3> open;
  for (int z = 0; z < grid.Depth(); ++z)
    for (int x = 0; x < grid.Width(); ++x)
      if (grid.Walkable(x, z)) open.push_back(grid.CellCenter(x, z));
  std::vector<std::pair<glm::vec3, glm::vec3>> pairs;
  engine::Random random(11);
  for (int tries = 0; tries < 100000 && static_cast<int>(pairs.size()) < count && !open.empty(); ++tries) {
    const glm::vec3 a = open[random.Range(0, static_cast<int>(open.size()))];
    const glm::vec3 b = open[random.Range(0, static_cast<int>(open.size()))];
    if (glm::distance(a, b) >= apart && nav.Reachable(a, b, 0.0f)) pairs.push_back({a, b});
  }
  return pairs;
}

void PathQuery(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  std::unique_ptr<engine::World> bare;
  engine::World* world = PrepareLocation(app, bare, state);
  if (!world) return;
  engine::NavWorld* nav = &engine::NavWorld::Of(*world);
  const auto pairs = FarPairs(*nav, 30.0f, 64);
  if (pairs.empty()) {
    state.SkipWithError("no far walkable points");
    return;
  }
  std::vector<glm::vec3> corners;
  size_t next = 0;
  double cornerSum = 0.0;
  for (auto _ : state) {
    const auto& [from, to] = pairs[next];
    next = (next + 1) % pairs.size();
    nav->Plan(from, to, corners);
    cornerSum += static_cast<double>(corners.size());
    benchmark::DoNotOptimize(corners.data());
  }
  state.counters["cells"] = nav->Grid().CellCount();
  state.counters["corners"] = cornerSum / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["failures"] = static_cast<double>(nav->pathFailures);
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(PathQuery)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Each walker picks a new random goal near the island's middle once it arrives.
void Wander(engine::NavWorld& nav, std::vector<engine::NavAgent*>& agents, engine::Random& random) {
  for (engine::NavAgent* agent : agents) {
    if (agent->PathPending() || agent->HasPath()) continue;
    glm::vec3 goal;
    if (nav.RandomPoint(agent->Object().Position(), 14.0f, random, goal)) agent->SetDestination(goal);
  }
}

void Walkers200(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  std::unique_ptr<engine::World> bare;
  engine::World* frameWorld = PrepareLocation(app, bare, state);
  if (!frameWorld) return;
  engine::World& world = *frameWorld;
  engine::NavWorld* nav = &engine::NavWorld::Of(world);
  // Steps the game when the grid is the game's own, else the bare World of walkers.
  const auto frame = [&] {
    if (bare)
      world.Step(kFrame);
    else
      app.Frame(kFrame);
  };
  const auto pairs = FarPairs(*nav, 0.0f, 200);
  std::vector<engine::NavAgent*> agents;
  for (const auto& pair : pairs) {
    engine::SceneObject* walker = world.CreateObject("walker");
    walker->SetLocalPosition(pair.first);
    engine::NavAgent* agent = walker->AddComponent<engine::NavAgent>();
    agent->speed = 1.6f;
    agents.push_back(agent);
  }
  engine::Random random(5);
  for (int i = 0; i < 1200; ++i) {  // warm-up: every walker has planned a few paths
    Wander(*nav, agents, random);
    frame();
  }
  const long long allocationsBefore = support::AllocationCount();
  const uint64_t plannedBefore = nav->pathsPlanned;
  for (auto _ : state) {
    Wander(*nav, agents, random);
    frame();
  }
  const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["allocationsPerFrame"] =
      static_cast<double>(support::AllocationCount() - allocationsBefore) / frames;
  state.counters["plansPerFrame"] = static_cast<double>(nav->pathsPlanned - plannedBefore) / frames;
  state.counters["walkers"] = static_cast<double>(agents.size());
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(Walkers200)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void FullBake(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  std::unique_ptr<engine::World> bare;
  engine::World* world = PrepareLocation(app, bare, state);
  if (!world) return;
  engine::NavWorld* nav = &engine::NavWorld::Of(*world);
  const engine::Physics& physics = engine::Physics::Of(*world);
  engine::NavGrid grid;
  grid.Configure(nav->Grid().Settings());
  std::vector<engine::NavObstacle> obstacles;
  for (const engine::Collider* collider : physics.Colliders())
    if (collider->GetShape() == engine::Collider::Shape::Sphere &&
        engine::InLayerMask(collider->Object().Layer(), grid.Settings().obstacleLayers))
      obstacles.push_back(engine::NavObstacle::FromSphere(static_cast<const engine::SphereCollider*>(collider)->WorldShape()));
  for (auto _ : state) benchmark::DoNotOptimize(grid.Bake(physics, obstacles));
  state.counters["obstacles"] = static_cast<double>(obstacles.size());
  state.counters["cells"] = grid.CellCount();
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(FullBake)->Unit(benchmark::kMillisecond);

}  // namespace
