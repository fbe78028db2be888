// The platform layer's own frame costs: an idle frame over many objects, routines started
// and finished in bulk, and the allocation count of an idle frame.
#include <benchmark/benchmark.h>

#include "tests/support/allocation_counter.h"
#include "engine/object/world.h"

namespace {

class Quiet : public engine::Component {};

// A component with per-frame work that does almost nothing, so the loop itself is measured.
class Ticker : public engine::Component {
 public:
  int ticks = 0;

 protected:
  void OnFrame() override { ++ticks; }
};

void BuildObjects(engine::World& world, int count, bool withWork) {
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = world.CreateObject("object");
    o->AddComponent<Quiet>();
    o->AddComponent<Quiet>();
    if (withWork) {
      o->AddComponent<Ticker>();
    } else {
      o->AddComponent<Quiet>();
    }
  }
}

void BM_IdleFrameThousandObjects(benchmark::State& state) {
  engine::World world;
  BuildObjects(world, 1000, false);
  world.Step(1.0 / 60);
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(BM_IdleFrameThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_FrameThousandObjectsOneTickerEach(benchmark::State& state) {
  engine::World world;
  BuildObjects(world, 1000, true);
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(BM_FrameThousandObjectsOneTickerEach)->Unit(benchmark::kMicrosecond);

engine::Routine TwoSteps() {
  co_await engine::NextFrame();
}

void BM_StartAndFinishTenThousandRoutines(benchmark::State& state) {
  engine::World world;
  engine::SceneObject* o = world.CreateObject("host");
  auto* host = o->AddComponent<Quiet>();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) host->StartRoutine(TwoSteps());
    world.Step(1.0 / 60);  // every routine ends here
  }
}
BENCHMARK(BM_StartAndFinishTenThousandRoutines)->Unit(benchmark::kMillisecond);

void BM_AllocationsInIdleFrame(benchmark::State& state) {
  engine::World world;
  BuildObjects(world, 1000, true);
  for (int i = 0; i < 3; ++i) world.Step(1.0 / 60);
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    const long long before = support::AllocationCount();
    world.Step(1.0 / 60);
    allocations += support::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocationsPerFrame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
}
BENCHMARK(BM_AllocationsInIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
