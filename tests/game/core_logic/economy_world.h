// economy_world.h - a World with a wallet, a save store in memory and the game's component
// types, in which a test loads a small location written as scene text.
//
//   EconomyWorld w;
//   ASSERT_TRUE(w.Load(R"([ {"id": "game", "components": [{"type": "GameController", ...}]}, ... ])"));
//   w.Run(1.0);                        // one second of frames
//   w.Get<game::GroupController>("line")->currentLevel;
//
// The wallet object (PlayerData with locations 1, 2 and 3) is added in front of the given
// objects. RecordingHud is a HUD stand-in that records the calls the economy makes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim_components.h"
#include "engine/camera/camera_components.h"
#include "engine/physics/physics_components.h"
#include "engine/sky/sky_components.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "game/core/game_controller.h"
#include "game/core/game_ui_operations.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_part_handler.h"
#include "game/core/player_data.h"
#include "game/core/register_components.h"

namespace test {

// Records what the economy tells the HUD, as short lines ("UpdateCoins 10 -5").
class RecordingHud : public engine::Component, public game::GameUIOperations {
 public:
  std::vector<std::string> calls;
  // The wallet's coins when UpdateCoins was called (to prove the HUD hears first).
  std::vector<double> coinsHeldAtCall;
  game::FastUpdateOffer lastOffer;
  int nullOffers = 0;
  float yearValue = -1.0f, yearMax = -1.0f;

  void UpdateCoins(double current, double added) override {
    calls.push_back("UpdateCoins " + Number(current) + " " + Number(added));
    if (auto* wallet = game::PlayerData::Instance()) coinsHeldAtCall.push_back(wallet->GetCurrentCoins());
  }
  void UpdateDiamonds(int32_t current, int32_t added) override { Record("UpdateDiamonds", current, added); }
  void UpdateTickets(int32_t current, int32_t added) override { Record("UpdateTickets", current, added); }
  void UpdateNoAdTickets(int32_t current, int32_t added) override { Record("UpdateNoAdTickets", current, added); }
  void UpdateCoinsPerSeccound(double current, double added) override { Record("UpdateCoinsPerSeccound", current, added); }
  void UpdateCoinsPerSeccoundMuliliper(std::string_view current, bool enable) override {
    calls.push_back("X2 " + std::string(current) + (enable ? " on" : " off"));
  }
  void UpdateYear(float value, float maxValue) override {
    yearValue = value;
    yearMax = maxValue;
  }
  void DoDayTimeSlider(float delay, bool isDay) override { Record("DoDayTimeSlider", delay, isDay ? 1 : 0); }
  void PopupAdd(int32_t score) override { Record("PopupAdd", score, 0); }
  void ClickerInfoUpdate(int32_t) override {}
  void ChangeCurrentFastUpdate(const game::FastUpdateOffer& offer) override { lastOffer = offer; }
  void NullFastUpdate() override {
    lastOffer = {};
    ++nullOffers;
  }
  void CheckFastUpdate(double, double) override {}
  void ClickFastUpgrade() override {}
  void AddUpgradeItem(const game::UpgradeItemValues&) override {}
  void UpgradeUpgradedbleItem(const game::UpgradeItemValues&) override {}
  void SetClickableItems(bool) override {}

  int Count(std::string_view prefix) const {
    int n = 0;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }

 private:
  static std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  template <class A, class B>
  void Record(const char* name, A a, B b) {
    calls.push_back(std::string(name) + " " + Number(static_cast<double>(a)) + " " + Number(static_cast<double>(b)));
  }
};

class EconomyWorld {
 public:
  // `store`: the save store to play on (a recording one, say); a fresh memory store when null.
  explicit EconomyWorld(std::unique_ptr<engine::PreferenceStore> store = nullptr) {
    store_ = world.SetService(store ? std::move(store) : engine::MakeMemoryPreferenceStore());
    registry_ = world.SetService(std::make_unique<engine::ComponentRegistry>());
    game::RegisterGameComponents(*registry_);
    engine::RegisterAnimComponents(*registry_);
    engine::RegisterCameraComponents(*registry_);
    engine::RegisterSkyComponents(*registry_);
    engine::RegisterPhysicsComponents(*registry_);
    registry_->Register<RecordingHud>("RecordingHud");
  }

  engine::World world;

  engine::PreferenceStore& Store() { return *store_; }

  // Loads the objects (a JSON list) after the wallet. False (with the loader's messages as a
  // test failure) when the text doesn't build.
  bool Load(std::string_view objects, double coins = 0.0) {
    std::string text = R"({"objects": [
      {"id": "wallet", "components": [{"type": "PlayerData", "_locationItems": [
        {"sceneBuildIndex": 1, "sceneName": "location1"}, {"sceneBuildIndex": 2, "sceneName": "location2"},
        {"sceneBuildIndex": 3, "sceneName": "location3"}]}]},)";
    text += std::string(objects).substr(1);  // the caller's list without its "["
    text += "}";
    engine::SceneLoader loader(world, *registry_);
    engine::LoadResult result = loader.LoadText(text, "test.json");
    for (const auto& error : result.errors) ADD_FAILURE() << error;
    if (!result) return false;
    world.Step(0.0);  // OnStart of everything: the wallet loads, the lines spread their levels
    if (coins > 0.0) Wallet()->UpdateCoins(coins);
    return true;
  }

  // Frames of 1/60 s for `seconds` of game time.
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
  }

  template <class T>
  T* Get(std::string_view objectName) const {
    engine::SceneObject* object = world.FindObject(objectName, /*includeInactive=*/true);
    return object ? object->GetComponent<T>() : nullptr;
  }
  engine::SceneObject* Object(std::string_view name) const { return world.FindObject(name, true); }
  game::GameController* Game() const { return game::GameController::Instance(); }
  game::PlayerData* Wallet() const { return game::PlayerData::Instance(); }

 private:
  engine::PreferenceStore* store_ = nullptr;
  engine::ComponentRegistry* registry_ = nullptr;
};

}  // namespace test
