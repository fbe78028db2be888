// What tweens cost a frame: stepping many value tweens, many transform tweens, and the churn
// of short tweens that are made and finished all the time (coins, button punches).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/tween/tween_manager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Endless yoyo tweens, so every measured frame steps all of them.
void BM_StepFloatTweens(benchmark::State& state) {
  engine::World world;
  auto& tweens = engine::TweenManager::Of(world);
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<float> values(count, 0.0f);
  for (float& v : values)
    tweens.Float(&v, 0.0f, 1.0f, 1.0f, [&v](float x) { v = x; })
        .SetEase(engine::Easing::InOutCubic)
        .SetLoops(-1, engine::LoopType::Yoyo);
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_StepFloatTweens)->Arg(100)->Arg(1000)->Arg(10000);

void BM_StepTransformTweens(benchmark::State& state) {
  engine::World world;
  auto& tweens = engine::TweenManager::Of(world);
  const auto count = static_cast<size_t>(state.range(0));
  for (size_t i = 0; i < count; ++i) {
    engine::SceneObject* object = world.CreateObject("walker");
    tweens.Move(object, {5, 0, 5}, 2.0f).SetLoops(-1, engine::LoopType::Yoyo);
    tweens.Rotate(object, glm::vec3(0, 180, 0), 3.0f).SetLoops(-1, engine::LoopType::Yoyo);
    tweens.Scale(object, 1.5f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) world.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count) * 3);
}
BENCHMARK(BM_StepTransformTweens)->Arg(100)->Arg(1000);

// One short tween made per frame, each living a quarter second (about 15 alive at once).
void BM_MakeAndFinishShortTweens(benchmark::State& state) {
  engine::World world;
  auto& tweens = engine::TweenManager::Of(world);
  engine::SceneObject* coin = world.CreateObject("coin");
  int done = 0;
  for (auto _ : state) {
    tweens.PunchScale(coin, glm::vec3(0.2f), 0.25f).OnComplete([&done] { ++done; });
    world.Step(kFrame);
  }
  benchmark::DoNotOptimize(done);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeAndFinishShortTweens);

}  // namespace
