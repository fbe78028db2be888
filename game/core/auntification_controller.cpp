// auntification_controller.cpp - the start-up routine.
#include "game/core/auntification_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/platform/device.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "game/core/game_texts.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/features/locations/loading_controller.h"
#include "game/services/localization/localization_handler.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Scene records are appended, so loading twice would list them twice. A missing _initOnStart keeps
// the value the member already has.
void AuntificationController::Load(engine::Fields& f) {
  for (engine::Fields& record : f.Records("_sceneInfos")) _sceneInfos.push_back(LoadSceneInfo(record));
  _initOnStart = f.Bool("_initOnStart", _initOnStart);
  f.Ref("_currentVersionText", _currentVersionText);
  f.Ref("_loadingController", _loadingController);
}

std::string AuntificationController::VersionText() const {
  return LocalizationManager::Of(GetWorld()).Localize(GameTexts::SettingsVersion, engine::Device::AppVersion());
}

void AuntificationController::ShowVersion() {
  engine::SceneObject* object = _currentVersionText.Get();
  if (!object) return;
  if (auto* label = object->GetComponent<engine::Label>()) label->SetText(VersionText());
}

void AuntificationController::OnCreate() {
  ShowVersion();
  // VersionText is localized at the moment of the call, so the label has to be written again
  // whenever the language changes.
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { ShowVersion(); });
}

// Prefers the authored reference and otherwise stores the shared instance for later calls. The
// result can still be null, which is why callers test it.
LoadingController* AuntificationController::Loading() {
  if (LoadingController* loading = _loadingController.Get()) return loading;
  _loadingController = engine::HandleTo(LoadingController::Instance());
  return _loadingController.Get();
}

void AuntificationController::OnStart() {
  if (_initOnStart) Init();
}

void AuntificationController::Init() {
  // A second call during the start-up does nothing; once the routine has ended, Init starts it
  // afresh.
  if (GetWorld().GetScheduler().IsRunning(_routine)) return;
  _routine = StartRoutine(StartupRoutine());
}

// The component's own list wins over the player data's. The static empty list gives the returned
// reference something to refer to when there is no player data.
const std::vector<SceneInfo>& AuntificationController::Locations() const {
  if (!_sceneInfos.empty()) return _sceneInfos;
  static const std::vector<SceneInfo> none;
  const PlayerData* wallet = PlayerData::Instance(GetWorld());
  return wallet ? wallet->LocationItems() : none;
}

// Inactive handlers count too. With no handlers at all, all_of is true and the start-up doesn't
// wait.
bool AuntificationController::TextsReady() const {
  std::vector<LocalizationHandler*> handlers;
  GetWorld().FindAll(handlers, /*includeInactive=*/true);
  return std::all_of(handlers.begin(), handlers.end(), [](const LocalizationHandler* h) { return h->IsReady(); });
}

// An unknown level falls back to the first entry, so the caller can't tell from the name alone
// whether the level was found. If two entries share an index, the later one wins.
std::string AuntificationController::ChooseSceneName(const std::vector<SceneInfo>& infos, int32_t level) {
  if (infos.empty()) return {};
  std::string name = infos.front().sceneName;
  for (const SceneInfo& info : infos)
    if (info.sceneBuildIndex == level) name = info.sceneName;
  return name;
}

// Waits out the loading time and the text tables, picks the scene for the saved level, repairs a
// level that can't be loaded, then requests the load. Each failure is logged and ends the routine,
// leaving the current scene in place.
engine::Routine AuntificationController::StartupRoutine() {
  co_await engine::Seconds(kFirstWait);
  // The progress display gets the same duration as the wait below, so the two must change
  // together.
  if (LoadingController* loading = Loading()) loading->UpdateProgressFake(static_cast<float>(kLoadingTime));
  co_await engine::Seconds(kLoadingTime);
  // The location's labels read their texts in their first frame: not before the tables are in.
  if (!TextsReady()) co_await engine::Until([this] { return TextsReady(); });

  engine::World& world = GetWorld();
  engine::PreferenceStore* store = world.FindService<engine::PreferenceStore>();
  if (!store)
    if (const PlayerData* wallet = PlayerData::Instance(GetWorld())) store = wallet->Store();
  // Level 1 stands in when nothing is saved or no store was found.
  const int32_t level = store ? store->GetInt(GameController::CurrentLevelKey, 1) : 1;
  std::string name = ChooseSceneName(Locations(), level);
  if (name.empty()) {
    engine::Log::Error("AuntificationController: no location to load (the location list is empty)");
    co_return;
  }
  engine::SceneManager* scenes = world.FindService<engine::SceneManager>();
  if (!scenes) {
    engine::Log::Error(fmt::format("AuntificationController: no scene manager to load \"{}\"", name));
    co_return;
  }
  // Checked separately because ChooseSceneName hides a miss. With indices 1 and 2 and a saved 7,
  // it returns the scene of the first entry while named is false.
  const bool named = std::any_of(Locations().begin(), Locations().end(),
                                 [level](const SceneInfo& info) { return info.sceneBuildIndex == level; });
  // The second test catches a listed location whose scene is absent from the build list.
  if (!named || scenes->IndexOf(name) < 0) {
    // A save from another build (or a damaged one) must not keep the player here for good.
    const SceneInfo* first = FirstBuiltLocation(Locations(), *scenes);
    if (!first) {
      engine::Log::Error("AuntificationController: no location's scene is in the build list");
      co_return;
    }
    engine::Log::Error(fmt::format(
        "AuntificationController: saved \"{}\" {} names no location in this build; loading \"{}\" and "
        "saving {} instead",
        GameController::CurrentLevelKey, level, first->sceneName, first->sceneBuildIndex));
    // Saving the replacement lets the next start find a valid level instead of repeating the
    // repair. Without a store, only this run is corrected.
    if (store) store->SetInt(GameController::CurrentLevelKey, first->sceneBuildIndex);
    name = first->sceneName;
  }
  // This object belongs to the scene being replaced, so the load runs over the next frames.
  _loadRequested = true;
  // The scene manager loads directly when there is no loading controller, so a missing loading
  // screen doesn't block the start.
  if (LoadingController* loading = Loading())
    loading->AsyncLoad(name);
  else
    scenes->LoadSceneAsync(name);
}

// List order decides which location is the fallback. The result points into infos, so it is valid
// only while that list stays unchanged.
const SceneInfo* AuntificationController::FirstBuiltLocation(const std::vector<SceneInfo>& infos,
                                                              const engine::SceneManager& scenes) {
  for (const SceneInfo& info : infos)
    if (scenes.IndexOf(info.sceneName) >= 0) return &info;
  return nullptr;
}

}  // namespace game
