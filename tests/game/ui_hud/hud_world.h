// hud_world.h - a small location with the real HUD (content/templates/ui/GameUI.json) on a
// hand-driven clock, for the HUD's and the rows' tests.
//
//   HudWorld w;
//   ASSERT_TRUE(w.Load({Controller({{"humansHandlers", {"hum"}}}), Line("hum", Humans, {10})}, 1000));
//   w.Run(0.1);
//   w.ui().Press("Row1_0/_buyButton");
//
// The wallet comes first, the HUD object ("hud", with the controller's "gameUI" pointing at
// it) last. The screen is the reference size, so canvas units are pixels.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"
#include "engine/ui/ui_system.h"
#include "game/app/register_all.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/ui/hud/game_ui.h"
#include "tests/game/core_logic/scene_builder.h"
#include "tests/support/forwarding_store.h"

namespace test {

// A store in memory whose IsSaving() a test switches (a folder that can't be written).
class SwitchableStore : public support::ForwardingStore {
 public:
  bool saving = true;
  bool IsSaving() const override { return saving; }
};

class HudWorld {
 public:
  HudWorld() {
    auto switchable = std::make_unique<SwitchableStore>();
    store = switchable.get();
    // Served as the world's preference store, the way the game looks it up.
    world.SetService<engine::PreferenceStore>(std::move(switchable));
    registry_ = world.SetService(std::make_unique<engine::ComponentRegistry>());
    game::RegisterAllComponents(*registry_);
    templates_ = world.SetService(
        std::make_unique<engine::TemplateLibrary>(std::string(ISLAND_SOURCE_DIR) + "/content/templates"));
    world.SetService(std::make_unique<engine::ObjectPool>(world));
    engine::UiSystem::Get(world).SetScreenSize({1080.0f, 1920.0f});
  }

  engine::World world;
  SwitchableStore* store = nullptr;

  // Loads the wallet, the objects and the HUD. `withHud` false leaves the HUD out.
  bool Load(json objects, double coins = 0.0, bool withHud = true) {
    json all = json::array();
    all.push_back({{"id", "wallet"},
                   {"components",
                    {{{"type", "PlayerData"},
                      {"_locationItems", {{{"sceneBuildIndex", 1}, {"sceneName", "location1"}}}}}}}});
    for (auto& object : objects) {
      if (withHud && object.value("id", "") == "game") object["components"][0]["gameUI"] = "hud";
      all.push_back(object);
    }
    if (withHud) all.push_back({{"id", "hud"}, {"name", "GameUI"}, {"template", "ui/GameUI"}});
    engine::SceneLoader loader(world, *registry_, templates_);
    engine::LoadResult result = loader.LoadText(json{{"objects", all}}.dump(), "hud_test.json");
    for (const auto& error : result.errors) ADD_FAILURE() << error;
    if (!result) return false;
    world.Step(0.0);
    if (coins > 0.0) Wallet()->UpdateCoins(coins);
    return true;
  }

  // Frames of 1/60 s for `seconds` of game time.
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) Frame();
  }
  void Frame() { world.Step(1.0 / 60.0); }

  engine::UiSystem& ui() { return engine::UiSystem::Get(world); }
  game::GameUI* Hud() const { return game::GameUI::Instance(); }
  game::GameController* Game() const { return game::GameController::Instance(); }
  game::PlayerData* Wallet() const { return game::PlayerData::Instance(); }
  template <class T>
  T* Get(std::string_view name) const {
    engine::SceneObject* object = world.FindObject(name, true);
    return object ? object->GetComponent<T>() : nullptr;
  }

 private:
  engine::ComponentRegistry* registry_ = nullptr;
  engine::TemplateLibrary* templates_ = nullptr;
};

}  // namespace test
