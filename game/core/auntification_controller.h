// auntification_controller.h - the start-up controller: after the start-up screen has been
// shown for 4.2 s it loads the location the player was last in.
//
//   Init()  ->  wait 0.2 s  ->  the loading bar runs to full over 4 s  ->  wait until every
//           LocalizationHandler of the world is ready  ->  read "CurrentLevel"  ->  load the
//           scene of the location with that index; when no location has it, or its scene is
//           not in the build list, the first location whose scene is (logged, and
//           "CurrentLevel" is rewritten to it); the load runs through the loading screen
//           (LoadingController), so its bar keeps moving until the location is there
//
// At creation the version label shows "Settings.Version" with the application's version,
// and is written again on every language change.
//
// Init is called by the ad-start step of the terms dialog. A start-up scene without that
// dialog (headless runs) sets "_initOnStart" and the chain starts by itself.
//
// Authored fields: "_sceneInfos" (location records with the SceneInfo field names; when left
// out, the wallet's location list is used), "_initOnStart" (default false),
// "_currentVersionText" (object with a Label), "_loadingController" (found in the world when
// not authored; without one the scene loads plainly).
// Saved key read: "CurrentLevel" (integer, default 1).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/scene_info.h"

namespace engine {
class SceneManager;
class SceneObject;
}

namespace game {

class LoadingController;

class AuntificationController : public engine::Component {
 public:
  static constexpr double kFirstWait = 0.2;    // seconds before the loading bar starts
  static constexpr double kLoadingTime = 4.0;  // seconds the loading bar takes

  std::vector<SceneInfo> _sceneInfos;  // the locations, in authored order
  bool _initOnStart = false;           // no terms dialog in this scene: start at once
  engine::Handle<engine::SceneObject> _currentVersionText;
  engine::Handle<LoadingController> _loadingController;

  // Starts the start-up routine (once; later calls are ignored while it runs).
  void Init();

  // The scene of the location `level`: the first entry's scene, replaced by every entry whose
  // sceneBuildIndex equals `level` (so the last match wins). Empty without entries.
  static std::string ChooseSceneName(const std::vector<SceneInfo>& infos, int32_t level);
  // The first location whose scene is in the build list; null when there is none.
  static const SceneInfo* FirstBuiltLocation(const std::vector<SceneInfo>& infos, const engine::SceneManager& scenes);

  // The version label's text in the current language.
  std::string VersionText() const;
  // The routine has asked for the location's scene.
  bool LoadRequested() const { return _loadRequested; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine StartupRoutine();
  const std::vector<SceneInfo>& Locations() const;
  // Every LocalizationHandler of the world has read the texts and applied the language.
  bool TextsReady() const;

  void ShowVersion();
  LoadingController* Loading();

  engine::RoutineHandle _routine;
  bool _loadRequested = false;
};

}  // namespace game
