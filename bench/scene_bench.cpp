// scene_bench.cpp - how long a scene build and a pool round trip take.
//
//   SceneBuild/N      parse + build of a scene of N objects (each with one component that reads
//                     a few fields and a reference), then its destruction
//   PoolRoundTrip     Spawn + Despawn of a parked template copy (the steady state of effects)
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"

namespace {

// A small component whose three plain fields and one reference make loading do real field work.
// The defaults passed in Load repeat the member initialisers, so a Bobber written with no fields,
// as in the Burst template below, ends with height 1 and period 2.
class Bobber : public engine::Component {
 public:
  void Load(engine::Fields& f) override {
    height = f.Float("height", 1.0f);
    period = f.Double("period", 2.0);
    label = f.String("label");
    f.Ref("anchor", anchor);
  }
  float height = 1.0f;
  double period = 2.0;
  std::string label;
  engine::Handle<engine::SceneObject> anchor;
};

// Doubled braces are fmt's escape for literal ones. The first object gets no leading comma, which
// keeps the list valid JSON, and with 0 objects the list is simply empty. The rotation wraps at
// 360, so object 725 is written with 5. Every anchor names the root that encloses the objects.
std::string SceneText(int objects) {
  std::string text = R"({ "name": "Bench", "objects": [ { "id": "root", "children": [)";
  for (int i = 0; i < objects; ++i) {
    text += fmt::format(
        R"({}{{ "id": "o{}", "name": "Object {}", "position": [{}, 0, 1], "rotation": [0, {}, 0],
              "components": [ {{ "type": "Bobber", "height": 1.5, "period": 3, "label": "x",
                                 "anchor": "root" }} ] }})",
        i == 0 ? "" : ",", i, i, i, i % 360);
  }
  text += "] } ] }";
  return text;
}

void SceneBuild(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  engine::World world;
  engine::ComponentRegistry registry;
  registry.Register<Bobber>("Bobber");
  engine::SceneLoader loader(world, registry);
  // Built once before the loop, so formatting the text is not timed.
  const std::string text = SceneText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::LoadResult result = loader.LoadText(text, "bench.json");
    if (!result.ok) state.SkipWithError("the bench scene did not build");
    // Destruction runs with the timer stopped, so the reported time covers LoadText alone.
    state.PauseTiming();
    world.DestroyScene(world.BuildingScene());
    state.ResumeTiming();
  }
  // Makes the rate objects per second: 50 iterations at 1000 objects count as 50,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SceneBuild)->Arg(100)->Arg(1000);

void PoolRoundTrip(benchmark::State& state) {
  engine::Log::SetStandardErrorEnabled(false);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "island-scene-bench";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the first Spawn needs the template.
  std::ofstream(dir / "Burst.json")
      << R"({ "objects": [ { "name": "Burst", "components": [ { "type": "Bobber" } ],
                             "children": [ { "name": "Spark" } ] } ] })";
  engine::World world;
  auto* registry = world.SetService(std::make_unique<engine::ComponentRegistry>());
  registry->Register<Bobber>("Bobber");
  world.SetService(std::make_unique<engine::TemplateLibrary>(dir));
  auto* pool = world.SetService(std::make_unique<engine::ObjectPool>(world));
  engine::SceneObject* parent = world.CreateObject("Parent");
  pool->Despawn(pool->Spawn("Burst", parent));  // the first one is made, the rest reused
  for (auto _ : state) {
    engine::SceneObject* burst = pool->Spawn("Burst", parent, {1, 2, 3});
    benchmark::DoNotOptimize(burst);
    pool->Despawn(burst);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(PoolRoundTrip);

}  // namespace
