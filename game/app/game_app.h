// game_app.h - puts the game together: one World with every service, the save store in the
// save folder, every component type registered, and the first scene loaded.
//
//   game::GameApp app({.saveDir = dir});
//   if (!app.Start()) return 1;          // logged why
//   while (running) app.Frame(1.0 / 60);
//   app.Quit();                          // quit hooks, then the store is flushed
//
// Both executables (the window and the headless runner) and the end-to-end tests use this,
// so they all run the same scenes the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/object/world.h"

namespace engine {
class PreferenceStore;
class HttpClient;
class Device;
class SceneManager;
class ComponentRegistry;
}  // namespace engine

namespace game {

class AdNetwork;

struct GameAppOptions {
  std::filesystem::path saveDir;     // folder of the save store; empty: keep it in memory
  std::filesystem::path contentDir;  // empty: ISLAND_CONTENT_DIR from the environment, else the build's
  uint32_t seed = 1;
  std::string startScene;            // empty: the first scene of the build list
  bool sound = false;                // open the sound device (the window); headless runs are silent
  bool hapticDevice = false;         // look for a rumble device (the window)
  // The device and HTTP services; empty (or giving null): the platform's own. Tests hand in
  // scripted ones (the world is given so an HTTP script can run on its clock).
  std::function<std::unique_ptr<engine::Device>()> makeDevice;
  std::function<std::unique_ptr<engine::HttpClient>(engine::World&)> makeHttpClient;
  bool offline = false;              // the device reports no reachability (ads wait, no uploads)
  // Show the terms popup on a first start (the window). Headless runs and tests count the
  // terms as accepted for the run (nothing is saved), so their start goes straight on.
  bool askTerms = false;
  // Runs once the store is open, before the save format is brought up to date and before the
  // first scene reads anything (island-sim's --import puts a save in place here, then --set
  // writes the player's settings).
  std::function<void(engine::PreferenceStore&)> beforeFirstScene;
  // The ad network behind the ads facade; empty (or giving null): the house network.
  std::function<std::unique_ptr<AdNetwork>(engine::World&)> makeAdNetwork;
  // Lead a first-time player through the tutorial (the window, island-sim --fresh). Other
  // headless runs and tests play as a player who has been through it (nothing is saved).
  bool guideNewPlayer = false;
};

class GameApp {
 public:
  explicit GameApp(GameAppOptions options);
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Makes the services and loads the start scene. False (logged) when the build list or the
  // start scene can't be loaded; the World is still usable.
  bool Start();
  // One frame of `realSeconds`.
  void Frame(double realSeconds);
  // The application's quit: OnQuit for every live component, then the store is flushed.
  // Harmless to call twice; the destructor calls it.
  void Quit();

  engine::World& World() { return *world_; }
  engine::PreferenceStore& Prefs() { return *prefs_; }
  engine::SceneManager& Scenes() { return *scenes_; }
  engine::Device& GetDevice() { return *device_; }
  const std::filesystem::path& ContentDir() const { return contentDir_; }

  static std::filesystem::path DefaultContentDir();
  // The platform's save folder (engine::PlatformSaveFolder).
  static std::filesystem::path DefaultSaveDir();

 private:
  GameAppOptions options_;
  std::filesystem::path contentDir_;
  std::unique_ptr<engine::World> world_;
  engine::PreferenceStore* prefs_ = nullptr;  // a service of the world
  engine::SceneManager* scenes_ = nullptr;
  engine::Device* device_ = nullptr;
  bool quit_ = false;
};

}  // namespace game
