#include "game/app/game_app.h"
#include "game/features/tutorial/tutorial_controller.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/haptics.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/render/render_settings.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/mesh_library.h"
#include "engine/random/random.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"
#include "game/app/register_all.h"
#include "game/core/group_settings.h"
#include "game/core/number_format.h"
#include "game/core/save_folder.h"
#include "game/core/save_format.h"
#include "game/core/short_scale_string.h"
#include "game/features/clock/time_manager.h"
#include "game/features/saves/save_backups.h"
#include "game/services/ads/ad_network.h"
#include "game/services/ads/ads.h"
#include "game/services/ads/terms_service_dialog.h"
#include "game/ui/icons/game_icons.h"

namespace game {

std::filesystem::path GameApp::DefaultContentDir() {
  if (const char* dir = std::getenv("ISLAND_CONTENT_DIR"); dir && *dir) return dir;
  return ISLAND_CONTENT_DIR;
}

std::filesystem::path GameApp::DefaultSaveDir() { return engine::PlatformSaveFolder(); }

GameApp::GameApp(GameAppOptions options)
    : options_(std::move(options)), world_(std::make_unique<engine::World>()) {
  contentDir_ = options_.contentDir.empty() ? DefaultContentDir() : options_.contentDir;
}

GameApp::~GameApp() {
  Quit();
  world_.reset();  // objects first (their OnDestroy may still save), then the services
}

bool GameApp::Start() {
  engine::World& world = *world_;
  engine::Random::Default().Seed(options_.seed);

  // The save store first: components read it as soon as they are created.
  std::unique_ptr<engine::PreferenceStore> store;
  if (options_.saveDir.empty()) {
    store = engine::MakeMemoryPreferenceStore();
  } else {
    store = engine::OpenPlatformPreferenceStore(options_.saveDir);
  }
  prefs_ = world.SetService(std::move(store));
  if (options_.beforeFirstScene) options_.beforeFirstScene(*prefs_);
  world.SetService(std::make_unique<SaveFolder>(SaveFolder{options_.saveDir}));
  MigrateSaveFormat(*prefs_);
  // The rolling copies live beside the save, or inside a store with no file to copy (the
  // browser's); a run without a save folder keeps none.
  if (!options_.saveDir.empty() && prefs_->CanBackup())
    world.SetService(std::make_unique<SaveBackups>(options_.saveDir / "backups"));
  else if (!options_.saveDir.empty() && prefs_->KeepsCopies())
    world.SetService(std::make_unique<SaveBackups>(options_.saveDir / "backups", *prefs_));
  world.AddFrameHook(engine::FrameStage::EndOfFrame, [this] { prefs_->CommitFrame(); });
  // Losing focus may be the last thing a phone tells the game: what the components saved on
  // hearing it goes to disk now, not at the end of a frame that may never come.
  world.AddFocusHook([this](bool focused) {
    if (!focused) prefs_->Flush();
  });

  std::unique_ptr<engine::Device> device = options_.makeDevice ? options_.makeDevice() : nullptr;
  if (!device) device = engine::MakePlatformDevice(options_.saveDir);
  device_ = world.SetService(std::move(device));
  if (options_.offline) device_->SetNetworkReachableOverride(false);
  if (!options_.askTerms) world.SetService(std::make_unique<TermsAcceptedForRun>());
  if (!options_.guideNewPlayer) world.SetService(std::make_unique<TutorialSkippedForRun>());
  if (options_.makeAdNetwork) Ads::Of(world).SetNetworkFactory(options_.makeAdNetwork);
  // Amounts are written the way the player's locale writes numbers, from the first label on.
  const engine::NumberMarks marks = device_->NumberSeparators();
  SetNumberFormat({.groupSeparator = marks.group, .decimalSeparator = marks.decimal});
  std::unique_ptr<engine::HttpClient> httpClient =
      options_.makeHttpClient ? options_.makeHttpClient(world) : nullptr;
  if (!httpClient) httpClient = engine::MakePlatformHttpClient();
  engine::HttpClient* http = world.SetService(std::move(httpClient));
  world.AddFrameHook(engine::FrameStage::EarlyFrame, [http] { http->Poll(); });
  // The clock asks the network once, as early as it can, so the first timers already use it.
  TimeManager::Of(world).RequestNetworkTime(*http, TimeManager::ReadTimeUrlSetting((contentDir_ / "settings").string()));

  world.SetService(std::make_unique<engine::PointerInput>());
  world.SetService(std::make_unique<engine::RenderSettings>());

  auto* registry = world.SetService(std::make_unique<engine::ComponentRegistry>());
  RegisterAllComponents(*registry);
  world.SetService(std::make_unique<engine::TemplateLibrary>(contentDir_ / "templates"));
  // Prices and incomes come from the same content folder as the scenes that name them.
  world.SetService(std::make_unique<GroupSettingsLibrary>(contentDir_ / "settings"));
  world.SetService(std::make_unique<engine::ObjectPool>(world));
  engine::TweenManager::Of(world);
  engine::Physics::Of(world);
  engine::UiSystem::Get(world).SetScreenSize(glm::vec2(device_->ScreenSize()));
  engine::AudioSystem::Options audio;
  audio.openDevice = options_.sound;
  world.SetService(std::make_unique<engine::AudioSystem>(audio));
  engine::Haptics& haptics = engine::Haptics::Of(world);
  if (options_.hapticDevice) haptics.SetDevice(engine::OpenPlatformRumbleDevice());
  // Recipes and palettes first: mesh components check theirs while a scene loads.
  if (!engine::MeshLibrary::Of(world).LoadContent(contentDir_))
    engine::Log::Error("Some mesh recipes or palettes could not be read; their meshes are missing");
  scenes_ = world.SetService(std::make_unique<engine::SceneManager>(world));
  InstallGameIcons(world, contentDir_);

  if (!scenes_->ReadBuildList(contentDir_ / "scenes" / "build.json")) return false;
  if (scenes_->BuildList().empty()) {
    engine::Log::Error("The build list has no scenes");
    return false;
  }
  const bool loaded = options_.startScene.empty() ? scenes_->LoadScene(0)
                                                  : scenes_->LoadScene(options_.startScene);
  if (!loaded) {
    engine::Log::Error(fmt::format("The start scene could not be loaded: {}", scenes_->LastError()));
    return false;
  }
  return true;
}

void GameApp::Frame(double realSeconds) {
  // The player's choice of number style, once a frame for every amount the frame writes
  // (the store caches the key: no disk read).
  constexpr std::string_view kNumbersKey = "uq.settings.numbers";  // 0 short scale, 1 scientific
  ShortScaleString::SetNotation(prefs_->GetInt(kNumbersKey, 0) == 1 ? ShortScaleString::Notation::Scientific
                                                                    : ShortScaleString::Notation::ShortScale);
  world_->Step(realSeconds);
}

void GameApp::Quit() {
  if (quit_ || !world_) return;
  quit_ = true;
  world_->NotifyQuit();
  if (prefs_) prefs_->Flush();
}

}  // namespace game
