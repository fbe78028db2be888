// What the reward panels' widgets cost a frame: a UI particle emitter at full pool (its
// particles moved, scaled, turned and tinted, and the interface laid out and batched), and a
// pool of floating texts following their world points.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/anim_components.h"
#include "engine/camera/camera_components.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/ui_components.h"
#include "game/ui/panels/popup_text_handler.h"
#include "game/ui/panels/register_panel_components.h"
#include "game/ui/widgets/register_widget_components.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class WidgetWorld {
 public:
  explicit WidgetWorld(const std::string& objects) {
    engine::Log::SetStandardErrorEnabled(false);  // the flat-drawn sprite notes
    auto* registry = world.SetService(std::make_unique<engine::ComponentRegistry>());
    engine::RegisterUiComponents(*registry);
    engine::RegisterAnimComponents(*registry);
    engine::RegisterCameraComponents(*registry);
    game::RegisterPanelComponents(*registry);
    game::RegisterWidgetComponents(*registry);
    engine::UiSystem::Get(world).SetScreenSize({1080, 1920});
    engine::SceneLoader loader(world, *registry);
    ok = loader.LoadText(objects, "bench.json").ok;
  }
  engine::World world;
  bool ok = false;
};

// Looping sparkles: 10 a second for 5 s lives, so about 50 of the 56 are always in flight.
void BM_ParticleEmitterFrame(benchmark::State& state) {
  WidgetWorld w(R"({"objects": [{"id": "canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "sparks", "name": "Sparks", "components": [{"type": "UiTransform", "anchor": "center"},
      {"type": "UIParticleSystem", "Particle": "star", "Rotation": 90, "randomSize": true,
       "SizeOverLifetime": [[0, 0.5], [0.5, 1], [1, 0]],
       "ColorOverLifetime": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#F4C01C00"}]}]}]}]})");
  if (!w.ok) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  for (int i = 0; i < 400; ++i) w.world.Step(kFrame);  // the pool is full of flights
  for (auto _ : state) w.world.Step(kFrame);
}
BENCHMARK(BM_ParticleEmitterFrame);

// Twenty floating numbers over the island, each re-projected every frame.
void BM_FloatingTextsFrame(benchmark::State& state) {
  std::string samples;
  std::string texts;
  for (int i = 0; i < 20; ++i) {
    texts += (i ? "," : "") + std::string(R"({"id": "t)") + std::to_string(i) +
             R"(", "active": false, "components": [{"type": "Label", "fontSize": 44}, {"type": "PopupText"}]})";
    samples += (i ? ",\"t" : "\"t") + std::to_string(i) + "\"";
  }
  WidgetWorld w(R"({"objects": [{"id": "eye", "position": [0, 5, -20], "components": [{"type": "Camera"}]},
    {"id": "canvas", "components": [{"type": "Canvas"}], "children": [)" + texts + R"(]},
    {"id": "pool", "components": [{"type": "PopupTextHandler", "samples": [)" + samples + "]}]}]}");
  if (!w.ok) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  w.world.Step(kFrame);
  game::PopupTextHandler* pool = game::PopupTextHandler::Instance();
  int frame = 0;
  for (auto _ : state) {
    // Keep the pool full: a free text is handed out again as soon as one lands.
    if (++frame % 3 == 0) pool->AddHit({static_cast<float>(frame % 7), 0, 0}, "125", {1, 1, 1, 1}, 44, 1.0f);
    w.world.Step(kFrame);
  }
}
BENCHMARK(BM_FloatingTextsFrame);

}  // namespace
