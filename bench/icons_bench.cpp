// The game's icons: the vector set drawn at start (it sits before the first frame, whose
// bound is 400 ms after process start, so it must stay a small share of that), each vector
// icon alone, and one model icon rendered on the CPU from its template (baked a few a frame
// within a 3 ms frame budget, so one must stay well under that).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template_library.h"
#include "game/app/register_all.h"
#include "game/ui/icons/game_icons.h"
#include "game/ui/icons/vector_icons.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(ISLAND_SOURCE_DIR) / "content";

void VectorIconSet(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  std::vector<uint8_t> rgba;
  for (auto _ : state)
    for (const std::string_view name : game::VectorIconNames()) {
      game::DrawVectorIcon(name, size, rgba);
      benchmark::DoNotOptimize(rgba.data());
    }
  state.counters["icons"] = static_cast<double>(game::VectorIconNames().size());
}
BENCHMARK(VectorIconSet)->Arg(128)->Unit(benchmark::kMillisecond);

void OneVectorIcon(benchmark::State& state) {
  const std::string_view name = game::VectorIconNames()[static_cast<size_t>(state.range(0))];
  state.SetLabel(std::string(name));
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    game::DrawVectorIcon(name, 128, rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(OneVectorIcon)->DenseRange(0, static_cast<int>(game::VectorIconNames().size()) - 1)->Unit(benchmark::kMicrosecond);

// A world with what model icons need: the mesh library's content and the templates.
struct IconWorld {
  engine::World world;
  game::GameIcons* icons = nullptr;
  IconWorld() {
    engine::Log::SetStandardErrorEnabled(false);
    game::RegisterAllComponents(*world.SetService(std::make_unique<engine::ComponentRegistry>()));
    world.SetService(std::make_unique<engine::TemplateLibrary>(kContent / "templates"));
    engine::MeshLibrary::Of(world).LoadContent(kContent);
    icons = &game::GameIcons::Of(world);
    icons->LoadContent(kContent);
  }
};

void OneModelIcon(benchmark::State& state) {
  IconWorld setup;
  const char* name = state.range(0) == 0 ? "mammoths" : "part";
  state.SetLabel(name);
  std::vector<uint8_t> rgba;
  setup.icons->RenderModelIcon(name, 128, rgba);  // templates read and meshes built once
  for (auto _ : state) {
    setup.icons->RenderModelIcon(name, 128, rgba);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(OneModelIcon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void AllModelIcons(benchmark::State& state) {
  IconWorld setup;
  const std::vector<std::string> names = setup.icons->Names();
  std::vector<uint8_t> rgba;
  int models = 0;
  for (auto _ : state) {
    models = 0;
    for (const std::string& name : names)
      if (setup.icons->IsModelIcon(name)) {
        setup.icons->RenderModelIcon(name, 128, rgba);
        ++models;
      }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["icons"] = models;
}
BENCHMARK(AllModelIcons)->Unit(benchmark::kMillisecond);

}  // namespace
