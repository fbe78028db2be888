// people_bench - the islanders of location 1 at work on their paths.
//
//   Walkers200   one frame of location 1 (everything bought) with 200 people wandering
//                between their camps' points: the camps' own people and added ones of the
//                same figures; goal: at most 1 millisecond of logic a frame median, and no
//                allocation a frame after warm-up (counter "allocationsPerFrame": the frame's
//                allocations less those of the same game with nobody about, which are
//                "gameAllocationsPerFrame")
//
// The frame is the whole game's (the HUD, the economy and the walkers), so the figure is an
// upper bound on the people's share. The day is held, so nobody goes to bed, and a person
// that has arrived is sent on at once, so all 200 are walking most of the time.
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/full_location.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"
#include "engine/scene/template_library.h"
#include "game/app/game_app.h"
#include "game/world/day_night_cycle.h"
#include "game/world/people/bot_area.h"
#include "game/world/people/people_ai.h"
#include "tests/support/allocation_counter.h"

namespace {

using bench::kFrame;

constexpr int kWalkers = 200;

// Adds people of the stone-age figures beside the camps' own until there are kWalkers.
std::vector<game::PeopleAI*> Populate(engine::World& world) {
  std::vector<game::PeopleAI*> people;
  world.FindAll(people);
  std::vector<game::BotArea*> areas;
  world.FindAll(areas);
  if (areas.empty()) return people;
  const char* figures[] = {"stone/Person", "stone/PersonWoman", "stone/PersonElder", "stone/Hunter"};
  engine::Random random(11);
  for (int i = static_cast<int>(people.size()); i < kWalkers; ++i) {
    game::BotArea* area = areas[static_cast<size_t>(i) % areas.size()];
    engine::SceneObject* point = area->GetPathPoint();
    if (!point) continue;
    engine::SceneObject* person = engine::Instantiate(world, figures[i % 4], area->Object().Parent(),
                                                      point->Position(), {1, 0, 0, 0});
    if (!person) continue;
    auto* ai = person->AddComponent<game::PeopleAI>();
    ai->area = engine::HandleTo(area);
    ai->_walkSpeed = 1;
    people.push_back(ai);
  }
  return people;
}

void Walkers200(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  if (!bench::LoadFullLocation(app)) {
    state.SkipWithError("location 1 did not load");
    return;
  }
  engine::World& world = app.World();
  if (auto* cycle = world.FindFirst<game::DayNightCycle>()) cycle->needChangingDay = false;
  // What the rest of the game allocates a frame, with nobody about, so the people's own
  // share can be told apart.
  std::vector<game::PeopleAI*> camp;
  world.FindAll(camp);
  for (game::PeopleAI* person : camp) person->Object().SetActive(false);
  for (int i = 0; i < 120; ++i) app.Frame(kFrame);
  const long long baseBefore = support::AllocationCount();
  constexpr int kBaseFrames = 1200;
  for (int i = 0; i < kBaseFrames; ++i) app.Frame(kFrame);
  const double gamePerFrame = static_cast<double>(support::AllocationCount() - baseBefore) / kBaseFrames;
  for (game::PeopleAI* person : camp) person->Object().SetActive(true);

  std::vector<game::PeopleAI*> people = Populate(world);
  const auto sendOn = [&people] {
    for (game::PeopleAI* person : people) {
      const engine::NavAgent* agent = person->_agent.Get();
      if (person->isGrounded && agent && !agent->PathPending() && !agent->HasPath()) person->Wander();
    }
  };
  for (int i = 0; i < 60 * 300; ++i) {  // warm-up: five minutes of walking, every buffer grown
    sendOn();
    app.Frame(kFrame);
  }
  engine::NavWorld& nav = engine::NavWorld::Of(world);
  const long long allocationsBefore = support::AllocationCount();
  const uint64_t plannedBefore = nav.pathsPlanned;
  for (auto _ : state) {
    sendOn();
    app.Frame(kFrame);
  }
  const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  const double perFrame = static_cast<double>(support::AllocationCount() - allocationsBefore) / frames;
  state.counters["allocationsPerFrame"] = std::max(0.0, perFrame - gamePerFrame);
  state.counters["gameAllocationsPerFrame"] = gamePerFrame;
  state.counters["plansPerFrame"] = static_cast<double>(nav.pathsPlanned - plannedBefore) / frames;
  int walking = 0;
  for (const game::PeopleAI* person : people)
    if (const engine::NavAgent* agent = person->_agent.Get(); agent && agent->HasPath()) ++walking;
  state.counters["walkers"] = static_cast<double>(people.size());
  state.counters["walkingAtEnd"] = walking;
  engine::Log::SetStandardErrorEnabled(true);
}
BENCHMARK(Walkers200)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
