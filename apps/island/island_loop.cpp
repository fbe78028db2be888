#include "apps/island/island_loop.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "apps/island/page_probe.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_settings.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_components.h"
#include "game/features/settings/settings_keys.h"
#include "game/app/game_app.h"
#include "game/services/developer/developer_helper.h"

namespace island {
namespace {

// The window opens on the game's own start chain (start-up screen, then the player's
// location); "--scene render_test" opens the engine's test scene instead.
constexpr const char* kDefaultScene = "startup";

// A display to show a window on; without one the window is made offscreen.
bool HasDisplay() {
#if defined(__EMSCRIPTEN__)
  return true;  // the page's canvas
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
#endif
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

}  // namespace

// The player's idle rate (the settings window writes it).
constexpr const char* kIdleRateKey = "uq.settings.idlefps";

IslandLoop::IslandLoop(IslandOptions options) : options_(std::move(options)), frameRate_(options_.fps) {}

IslandLoop::~IslandLoop() { Close(); }

bool IslandLoop::Open() {
  engine::WindowOptions windowOptions;
  windowOptions.headless = options_.headless || !HasDisplay();
  if (windowOptions.headless && !options_.headless && options_.frames == 0)
    engine::Log::Info("No display to show a window on: the game runs offscreen until it is stopped "
                      "(Ctrl+C); island-sim is the headless runner");
  window_ = engine::OpenWindow(windowOptions);
  if (!window_) return false;
  renderer_ = engine::GlRenderer::Create(window_->Api());
  if (!renderer_) return false;

  game::GameAppOptions appOptions;
  appOptions.saveDir = options_.saveDir.empty() ? game::GameApp::DefaultSaveDir()
                                                : std::filesystem::path(options_.saveDir);
  appOptions.startScene = options_.scene.empty() ? kDefaultScene : options_.scene;
  appOptions.sound = !windowOptions.headless;
  appOptions.hapticDevice = !windowOptions.headless;
  appOptions.askTerms = true;  // a player at the window accepts the terms on the first start
  if (!options_.quality.empty()) {
    // The settings put the quality in force in every location: the flag chooses their preset.
    const std::string preset = options_.quality == "low" ? "0" : options_.quality == "high" ? "2" : "1";
    appOptions.beforeFirstScene = [preset](engine::PreferenceStore& store) {
      std::string error;
      game::ApplySettingText(store, "quality", preset, {}, error);
    };
  }
  appOptions.guideNewPlayer = true;
  app_ = std::make_unique<game::GameApp>(appOptions);
  if (options_.developer) app_->World().SetService(std::make_unique<game::DeveloperMode>(game::DeveloperMode{true}));
  if (!app_->Start()) return false;  // logged why
  if (!options_.quality.empty())
    engine::ParseRenderQuality(options_.quality, engine::RenderSettings::Of(app_->World()).quality);
  WirePanel(app_->World());
  InstallPageProbes(app_.get());
  pointers_ = app_->World().FindService<engine::PointerInput>();
  return pointers_ != nullptr;
}

bool IslandLoop::Frame(double realSeconds) {
  engine::World& world = app_->World();
  pointers_->Clear();
  window_->PollEvents(*pointers_, &world);  // a close request reaches OnQuit from here
  if (window_->CloseRequested()) return false;
  if (world.QuitNotified()) return false;  // the interface's quit button
  if (window_->SizeVersion() != seenSize_) {
    seenSize_ = window_->SizeVersion();
    app_->GetDevice().SetScreenSize(window_->DrawableSize());
    engine::UiSystem::Get(world).SetScreenSize(glm::vec2(window_->DrawableSize()));
  }
  PaceFrames(world);
  const auto started = std::chrono::steady_clock::now();
  app_->Frame(realSeconds);
  const auto stepped = std::chrono::steady_clock::now();
  // A screenshot run always draws its frames; a window nobody can see draws none.
  const bool draws = frameRate_.Draws() || options_.frames > 0;
  if (!draws) return true;
  renderer_->RenderFrame(world, window_->DrawableSize());
  NotePageFrame(std::chrono::duration<double, std::milli>(stepped - started).count(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepped).count());
  ++frame_;
  if (options_.frames > 0 && frame_ >= options_.frames) {
    if (!options_.screenshot.empty() && !renderer_->SaveScreenshot(options_.screenshot)) exitCode_ = 1;
    return false;
  }
  window_->SwapBuffers();
  return true;
}

void IslandLoop::PaceFrames(engine::World& world) {
  frameRate_.SetIdleRate(app_->Prefs().GetInt(kIdleRateKey, game::IdleFrameRate::kDefaultIdleRate));
  frameRate_.SetVisible(window_->Visible());
  const bool input = !pointers_->Events().empty();
  frameRate_.Update(world.GetClock().RealTime(), input, engine::TweenManager::Of(world).InterfaceCount());
  const int rate = frameRate_.Rate();
  if (rate == loggedRate_) return;
  loggedRate_ = rate;
  engine::Log::Info(fmt::format("Frame rate {} a second ({})", rate, frameRate_.Idle() ? "idle" : "playing"));
}

int IslandLoop::Close() {
  InstallPageProbes(nullptr);
  if (app_) app_->Quit();
  return exitCode_;
}

}  // namespace island
