// creatures_bench - location 1 alive: its herd, fish school, boat and cart with 200 walkers.
//
//   CreaturesWith200Walkers   one game frame of location 1 (every stage shown) with its own
//                             animals, fish and vehicles and 200 more agents wandering between
//                             random points of its grid; goal: at most 1 millisecond median
//                             (the shared logic budget), and 0 allocations a frame after
//                             warm-up (counter "allocationsPerFrame")
//   CreaturesAlone            the creatures without the game: a pen (the tests' fixture scene)
//                             with 12 roaming goats, 24 fish and 6 carts on a World of their own;
//                             goal: 0 allocations a frame after warm-up (the game's frame has
//                             allocations of its own that would hide theirs)
//   CreaturesCrowd            the same frame with four times the location's creatures (more
//                             goats, fish and carts beside its own), to show what more creatures
//                             cost (counter "creatures")
//
// The warm-up runs long enough for every animal to have decided a few times (their timers
// fire every 8 to 15 seconds) and every fish to have turned off the shore.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/full_location.h"
#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/random/random.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "game/app/register_all.h"
#include "engine/scene/template_library.h"
#include "game/app/game_app.h"
#include "game/world/animals/animal_ai.h"
#include "game/world/fish/fish.h"
#include "game/world/vehicles/vehicle_ai.h"
#include "tests/support/allocation_counter.h"

namespace {

using bench::kFrame;

constexpr int kWalkers = 200;
constexpr int kWarmUpFrames = 60 * 40;

int CountCreatures(engine::World& world) {
  std::vector<game::AnimalAI*> animals;
  std::vector<game::Fish*> fish;
  std::vector<game::VehicleAI*> vehicles;
  world.FindAll(animals);
  world.FindAll(fish);
  world.FindAll(vehicles);
  return static_cast<int>(animals.size() + fish.size() + vehicles.size());
}

// More of each creature the location has: goats beside its animals, fish in its school's
// water, carts on its vehicles' loops, `copies` of each.
void CopyCreatures(engine::World& world, int copies) {
  std::vector<game::AnimalAI*> animals;
  std::vector<game::Fish*> school;
  std::vector<game::VehicleAI*> vehicles;
  world.FindAll(animals);
  world.FindAll(school);
  world.FindAll(vehicles);
  auto controller = [&](const char* name) { return engine::AnimationLibrary::Of(world).FindController(name); };
  for (int copy = 1; copy <= copies; ++copy) {
    const glm::vec3 shift(0.8f * static_cast<float>(copy), 0.0f, 0.6f * static_cast<float>(copy));
    for (const game::AnimalAI* animal : animals) {
      engine::SceneObject* goat = engine::Instantiate(world, "stone/Goat");
      if (!goat) continue;
      goat->SetLocalPosition(animal->_startPosition + shift);
      goat->AddComponent<engine::NavAgent>()->stoppingDistance = 0.2f;
      goat->AddComponent<engine::Animator>()->SetController(controller("Animal"));
      goat->AddComponent<game::AnimalAI>()->_walkSpeed = 1;
    }
    for (const game::Fish* fish : school) {
      engine::SceneObject* twin = engine::Instantiate(world, "stone/Fish");
      if (!twin) continue;
      twin->SetLocalPosition(fish->Object().Position() + shift * 0.3f);
      twin->SetLocalScale(fish->Object().LocalScale());
      twin->AddComponent<engine::Animator>()->SetController(controller("Fish"));
      auto* swimmer = new game::Fish();
      swimmer->tankCenterGoal = fish->tankCenterGoal;
      swimmer->tankCenterCollider = fish->tankCenterCollider;
      twin->AddComponent(std::unique_ptr<engine::Component>(swimmer));
    }
    for (const game::VehicleAI* vehicle : vehicles) {
      engine::SceneObject* cart = engine::Instantiate(world, "stone/Cart");
      if (!cart) continue;
      cart->SetLocalPosition(vehicle->Object().Position());
      auto* driver = new game::VehicleAI();
      driver->_waypoints = vehicle->_waypoints;
      driver->_movementSpeed = vehicle->_movementSpeed;
      driver->_distanceChangeWaypoint = vehicle->_distanceChangeWaypoint;
      driver->waypoint_list_position = (vehicle->waypoint_list_position + copy) % static_cast<int>(std::max<size_t>(1, vehicle->_waypoints.size()));
      cart->AddComponent(std::unique_ptr<engine::Component>(driver));
    }
  }
}

void Wander(engine::NavWorld& nav, std::vector<engine::NavAgent*>& agents, engine::Random& random) {
  for (engine::NavAgent* agent : agents) {
    if (agent->PathPending() || agent->HasPath()) continue;
    glm::vec3 goal;
    if (nav.RandomPoint(agent->Object().Position(), 14.0f, random, goal)) agent->SetDestination(goal);
  }
}

void LiveFrames(benchmark::State& state, int extraCopies) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  if (!bench::LoadFullLocation(app)) {
    state.SkipWithError("location 1 did not load");
    return;
  }
  engine::World& world = app.World();
  engine::NavWorld& nav = engine::NavWorld::Of(world);
  nav.Refresh();
  if (!nav.Grid().Baked()) {
    state.SkipWithError("location 1 has no walkable grid");
    return;
  }
  CopyCreatures(world, extraCopies);
  engine::Random random(9);
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < kWalkers * 4 && static_cast<int>(agents.size()) < kWalkers; ++i) {
    glm::vec3 at;
    if (!nav.RandomPoint(glm::vec3(0.0f, 1.0f, 0.0f), 14.0f, random, at)) continue;
    engine::SceneObject* walker = world.CreateObject("walker");
    walker->SetLocalPosition(at);
    engine::NavAgent* agent = walker->AddComponent<engine::NavAgent>();
    agent->speed = 1.6f;
    agents.push_back(agent);
  }
  for (int i = 0; i < kWarmUpFrames; ++i) {
    Wander(nav, agents, random);
    app.Frame(kFrame);
  }
  const long long allocationsBefore = support::AllocationCount();
  for (auto _ : state) {
    Wander(nav, agents, random);
    app.Frame(kFrame);
  }
  const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["allocationsPerFrame"] = static_cast<double>(support::AllocationCount() - allocationsBefore) / frames;
  state.counters["walkers"] = static_cast<double>(agents.size());
  state.counters["creatures"] = CountCreatures(world);
  engine::Log::SetStandardErrorEnabled(true);
}

void CreaturesWith200Walkers(benchmark::State& state) { LiveFrames(state, 0); }
BENCHMARK(CreaturesWith200Walkers)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void CreaturesCrowd(benchmark::State& state) { LiveFrames(state, 3); }
BENCHMARK(CreaturesCrowd)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void CreaturesAlone(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  engine::World world;
  engine::ComponentRegistry registry;
  game::RegisterAllComponents(registry);
  engine::SceneLoader loader(world, registry);
  if (!loader.Load(std::string(ISLAND_SOURCE_DIR) + "/tests/fixtures/scenes/creatures_pen.json")) {
    state.SkipWithError("the pen did not load");
    return;
  }
  const game::Fish* pondFish = world.FindFirst<game::Fish>();
  const game::VehicleAI* cart = world.FindFirst<game::VehicleAI>();
  for (int i = 0; i < 12; ++i) {
    engine::SceneObject* goat = world.CreateObject("goat");
    goat->SetLocalPosition({-8.0f + 1.5f * static_cast<float>(i % 6), 0.0f, 4.0f + 2.0f * static_cast<float>(i / 6)});
    goat->AddComponent<engine::NavAgent>();
    goat->AddComponent<game::AnimalAI>()->_walkSpeed = 1;
  }
  for (int i = 0; i < 24; ++i) {
    engine::SceneObject* fish = world.CreateObject("fish");
    fish->SetLocalPosition({-2.5f + 0.2f * static_cast<float>(i), -0.5f, -8.0f + 0.05f * static_cast<float>(i)});
    fish->SetLocalEulerAngles({0.0f, 15.0f * static_cast<float>(i), 0.0f});
    auto* swimmer = new game::Fish();
    swimmer->tankCenterGoal = pondFish->tankCenterGoal;
    swimmer->tankCenterCollider = pondFish->tankCenterCollider;
    fish->AddComponent(std::unique_ptr<engine::Component>(swimmer));
  }
  for (int i = 0; i < 6; ++i) {
    engine::SceneObject* twin = world.CreateObject("cart");
    auto* driver = new game::VehicleAI();
    driver->_waypoints = cart->_waypoints;
    driver->waypoint_list_position = i % 3;
    twin->AddComponent(std::unique_ptr<engine::Component>(driver));
  }
  for (int i = 0; i < kWarmUpFrames; ++i) world.Step(kFrame);
  const long long allocationsBefore = support::AllocationCount();
  for (auto _ : state) world.Step(kFrame);
  const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["allocationsPerFrame"] = static_cast<double>(support::AllocationCount() - allocationsBefore) / frames;
  state.counters["creatures"] = CountCreatures(world);
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(CreaturesAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
