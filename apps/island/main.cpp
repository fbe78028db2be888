// island - the game in a desktop window (720 x 1280 portrait, resizable).
//
// Opens the window and its GL context, builds a World with the engine's services, loads the
// scene and runs the frame loop: events -> World::Step -> draw -> swap -> wait for the frame
// cap. Closing the window ends it; so do --frames and --screenshot.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "apps/island/island_options.h"
#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_components.h"
#include "engine/render/render_settings.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/ui_components.h"
#include "game/app/game_app.h"

namespace {

// Until the game's interface exists, the window opens on the test scene; "--scene startup"
// runs the game's own start chain into the player's location.
constexpr const char* kDefaultScene = "render_test";

// A display to show a window on; without one the window is made offscreen.
bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The test scene's panel: the slider sets the sunlight, the button paints the house's roof
// the next colour and counts. Scenes without these controls are left alone.
void WirePanel(engine::World& world) {
  engine::UiSystem& ui = engine::UiSystem::Get(world);
  engine::SceneObject* panel = ui.FindUiObject("Hud/Panel");
  if (!panel) return;
  if (auto* slider = ui.FindControl<engine::Slider>("Hud/Panel/Slider")) {
    slider->onValueChanged.Subscribe(panel->Lifetime(), [&world](float value) {
      if (auto* settings = world.FindService<engine::RenderSettings>()) settings->sunIntensity = value;
    });
  }
  auto* button = ui.FindControl<engine::Button>("Hud/Panel/Button");
  auto* label = ui.FindControl<engine::Label>("Hud/Panel/Button/Label");
  engine::SceneObject* roof = world.FindObject("House") ? world.FindObject("House")->Find("Roof") : nullptr;
  if (!button || !label) return;
  auto presses = std::make_shared<int>(0);
  engine::Handle<engine::SceneObject> roofHandle = roof ? roof->GetHandle() : nullptr;
  button->onClick.Subscribe(panel->Lifetime(), [presses, label, roofHandle] {
    static const char* const kRoofColours[] = {"island/roof", "#3d6fd1", "#7a52c7", "#2f9e6a"};
    ++*presses;
    label->SetText(fmt::format("<b>Built {}</b>", *presses));
    if (engine::SceneObject* target = roofHandle.Get())
      if (auto* mesh = target->GetComponent<engine::MeshRenderer>())
        mesh->SetDescription({{"mesh", "house_roof"}, {"color", kRoofColours[*presses % 4]}});
  });
}

// ---- the frame loop ----

int Run(const island::IslandOptions& options) {
  engine::WindowOptions windowOptions;
  windowOptions.headless = options.headless || !HasDisplay();
  if (windowOptions.headless && !options.headless && options.frames == 0)
    engine::Log::Info("No display to show a window on: the game runs offscreen until it is stopped "
                      "(Ctrl+C); island-sim is the headless runner");
  std::unique_ptr<engine::Window> window = engine::OpenWindow(windowOptions);
  if (!window) return 1;
  std::unique_ptr<engine::GlRenderer> renderer = engine::GlRenderer::Create(window->Api());
  if (!renderer) return 1;

  game::GameAppOptions appOptions;
  appOptions.saveDir = options.saveDir.empty() ? game::GameApp::DefaultSaveDir()
                                               : std::filesystem::path(options.saveDir);
  appOptions.startScene = options.scene.empty() ? kDefaultScene : options.scene;
  appOptions.sound = !windowOptions.headless;
  appOptions.hapticDevice = !windowOptions.headless;
  game::GameApp app(appOptions);
  if (!app.Start()) return 1;  // logged why
  engine::World& world = app.World();
  WirePanel(world);

  auto* pointers = world.FindService<engine::PointerInput>();
  engine::Device& device = app.GetDevice();
  engine::FrameLimiter limiter(options.fps);
  uint64_t seenSize = 0;
  int exitCode = 0;
  for (int frame = 1;; ++frame) {
    pointers->Clear();
    window->PollEvents(*pointers, &world);  // a close request reaches OnQuit from here
    if (window->CloseRequested()) break;
    if (window->SizeVersion() != seenSize) {
      seenSize = window->SizeVersion();
      device.SetScreenSize(window->DrawableSize());
      engine::UiSystem::Get(world).SetScreenSize(glm::vec2(window->DrawableSize()));
    }
    app.Frame(limiter.LastFrameSeconds());
    renderer->RenderFrame(world, window->DrawableSize());
    if (options.frames > 0 && frame >= options.frames) {
      if (!options.screenshot.empty() && !renderer->SaveScreenshot(options.screenshot))
        exitCode = 1;
      break;
    }
    window->SwapBuffers();
    limiter.Wait();
  }
  app.Quit();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<island::IslandOptions> options =
      island::ParseIslandOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "island: %s\n%s", error.c_str(), island::IslandUsage());
    return 2;
  }
  return Run(*options);
}
