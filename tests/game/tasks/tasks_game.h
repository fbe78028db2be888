// tasks_game.h - location 1 as the player gets it, with a scripted ad network and a wall clock
// the test moves, for the tasks' tests.
//
//   test::TasksGame game;                    // in memory; TasksGame game(folder.Path()) to keep it
//   ASSERT_TRUE(game.ReachLocation());
//   game.SetLevel("beach", 3);               // line "l1.line.beach." at level 3
//   game.network->nextShow = game::ScriptedAdNetwork::ShowOutcome::ClosedEarly;
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/player_data.h"
#include "game/features/locations/loading_controller.h"
#include "game/services/ads/scripted_ad_network.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace test {

class TasksGame {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit TasksGame(std::filesystem::path saveDir = {}) {
    engine::Log::SetStandardErrorEnabled(false);
    game::GameAppOptions options;
    options.saveDir = std::move(saveDir);
    options.makeAdNetwork = [this](engine::World&) {
      auto made = std::make_unique<game::ScriptedAdNetwork>();
      network = made.get();
      return made;
    };
    app = std::make_unique<game::GameApp>(options);
    app->World().GetClock().SetWallClock([this] { return wallClock; });
    started = app->Start();
  }

  // Frames until location 1 plays, its loading screen has lifted and the black cover has faded
  // away (it takes every touch while it is there).
  bool ReachLocation() {
    return started && RunUntil([this] {
             const game::LoadingController* loading = game::LoadingController::Instance();
             const game::UIPanelsController* panels = game::UIPanelsController::Instance();
             const engine::OpacityGroup* cover = panels ? panels->BlackScreen() : nullptr;
             return app->Scenes().ActiveSceneName() == "location1" && (!loading || !loading->IsShown()) &&
                    game::GameController::Instance() && (!cover || !cover->Object().ActiveInHierarchy());
           });
  }
  bool RunUntil(const std::function<bool()>& done, double seconds = 15.0) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app->Frame(kFrame);
    }
    return done();
  }
  void Run(double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame + 0.5); ++frame) app->Frame(kFrame);
  }

  engine::World& World() { return app->World(); }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app->World()); }
  engine::PreferenceStore& Prefs() { return app->Prefs(); }
  game::GameController& Game() { return *game::GameController::Instance(); }
  int32_t Diamonds() { return Game().Wallet()->playerDiamonds(); }
  int64_t Count(const char* kind) { return game::EventCounters::Of(World()).Get(kind); }
  bool Shown(const std::string& path) { return Ui().FindUiObject(path) && Ui().IsVisible(path); }

  // The line of location 1 whose key prefix is "l1.line." + name + ".".
  game::GroupController* Line(const std::string& name) {
    std::vector<game::GroupController*> lines;
    World().FindAll(lines);
    for (game::GroupController* line : lines)
      if (line->_prefsKey == "l1.line." + name + ".") return line;
    return nullptr;
  }
  void SetLevel(const std::string& name, int32_t level) {
    if (game::GroupController* line = Line(name)) line->currentLevel = level;
  }

  std::unique_ptr<game::GameApp> app;
  game::ScriptedAdNetwork* network = nullptr;  // owned by the mediation
  std::chrono::system_clock::time_point wallClock =
      std::chrono::system_clock::time_point(std::chrono::seconds(1798164000));  // 2026-12-25 02:00 UTC
  bool started = false;
};

}  // namespace test
