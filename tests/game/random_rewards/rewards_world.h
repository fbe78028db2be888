// rewards_world.h - a small location for the random rewards and the treasures: wallet, game
// controller, camera, a panel stack with window 14, window 15 and popup 10, the HUD's surprise
// box button, island points, a chest and a boat controller, and stand-ins for the features
// they hand work to (ads, tasks, analytics, camera focus, the reward panel, the wheel).
//
//   RewardsWorld w;                          // the save store lives on in w.save
//   ASSERT_TRUE(w.Load());                   // location 1; Load(2) for location 2
//   w.Run(120.0);                            // hand-driven frames
//   w.features->CompleteAd();                // the video on screen ends watched
//
// The wall clock is the test's: w.device moves it (also between two worlds, for a restart),
// and a second RewardsWorld given the same `save` plays the same save.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"
#include "engine/ui/ui_system.h"
#include "game/app/register_all.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/features/clock/time_manager.h"
#include "tests/support/forwarding_store.h"

namespace test {

// A save store several worlds share, as a restart shares the file.
class SharedStore : public support::ForwardingStore {
 public:
  using ForwardingStore::ForwardingStore;
};

// Ads, tasks, analytics, haptics and the camera, writing down what they are asked.
class FeatureStandIns : public engine::Component,
                        public game::AdsOperations,
                        public game::RewardedTasks,
                        public game::AnalyticsEvents,
                        public game::HapticsOperations,
                        public game::CameraFocus {
 public:
  bool rewardedLoaded = true;
  int shows = 0, adTasks = 0;
  std::vector<std::string> designEvents, haptics;
  std::vector<std::pair<glm::vec3, bool>> cameraTargets;

  bool Loaded(AdType type) const override { return type == AdType::RewardedVideo && rewardedLoaded; }
  // Keeps the callbacks and runs none, so the ad stays on screen and a test can look at the game
  // meanwhile; CompleteAd or CloseAd ends it. A second call before that replaces the pair, and the
  // type isn't looked at.
  void Show(AdType, std::function<void()> onCompleted, std::function<void()> onClosed) override {
    ++shows;
    completed_ = std::move(onCompleted);
    closed_ = std::move(onClosed);
  }
  void CompleteAd() { Finish(true); }
  void CloseAd() { Finish(false); }
  bool AdOnScreen() const { return static_cast<bool>(completed_) || static_cast<bool>(closed_); }

  void UpdateAdTask(bool) override { ++adTasks; }
  void SimpleRewardByAd() override {}
  void SetCurrentTask(int32_t) override {}
  void DesignEvent(std::string_view name) override { designEvents.emplace_back(name); }
  void TriggerTaptic(std::string_view type) override { haptics.emplace_back(type); }
  void SetTarget(glm::vec3 target, bool needZoom) override { cameraTargets.emplace_back(target, needZoom); }

 private:
  // Both callbacks are taken out before one of them runs. The ad is then already off screen for
  // the code it calls, and a new Show from inside keeps its own callbacks. With no ad on screen
  // nothing happens.
  void Finish(bool watched) {
    auto completed = std::move(completed_);
    auto closed = std::move(closed_);
    // A moved-from std::function may still hold something, and AdOnScreen tests just that, so both
    // are emptied outright.
    completed_ = nullptr;
    closed_ = nullptr;
    if (watched && completed) completed();
    if (!watched && closed) closed();
  }
  std::function<void()> completed_, closed_;
};

// The shop's reward panel: the bundles it was handed.
class RewardPanelStandIn : public engine::Component, public game::RewardDelivery {
 public:
  // Filled by position in OnPurchaseComplete, so the order of the fields must match the order of
  // the list there: the five counts are of one type, and a swap would compile.
  struct Bundle {
    int32_t diamonds, spins, timeTravel, tickets, noAdTickets;
    bool usePopup;
  };
  std::vector<Bundle> bundles;
  void OnPurchaseComplete(int32_t diamonds, int32_t spins, int32_t timeTravel, int32_t tickets, int32_t noAd,
                          bool usePopup) override {
    bundles.push_back({diamonds, spins, timeTravel, tickets, noAd, usePopup});
  }
  void OnFreeDiamondsCollect() override {}
};

// The constructor sets up services and clock, Load builds the scene, and Run or RunUntil moves
// time. A test may write to the save or run frames before Load, but features and the scene's
// objects exist only after it.
class RewardsWorld {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  // Without a shared store each world starts on an empty one in memory. The fixed start gives the
  // device clock the same time in each run, so results don't hang on the day the tests are run.
  explicit RewardsWorld(std::shared_ptr<engine::PreferenceStore> shared = nullptr,
                        std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point(
                            std::chrono::seconds(1798164000)))
      : save(shared ? std::move(shared) : std::shared_ptr<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore())),
        device(start) {
    // The world owns this wrapper and not the store behind it; save keeps that one alive, so a
    // later world can go on with it.
    world.SetService<engine::PreferenceStore>(std::make_unique<SharedStore>(save));
    registry_ = world.SetService(std::make_unique<engine::ComponentRegistry>());
    game::RegisterAllComponents(*registry_);
    world.SetService(std::make_unique<engine::TemplateLibrary>(std::string(ISLAND_SOURCE_DIR) + "/content/templates"));
    world.SetService(std::make_unique<engine::ObjectPool>(world));
    engine::UiSystem::Get(world).SetScreenSize({1080.0f, 1920.0f});
    // Reads device at the moment of asking, so a test that moves it is noticed without further
    // calls. The lambda holds this, so the object must stay where it was built.
    world.GetClock().SetWallClock([this] { return device; });
  }

  engine::World world;
  std::shared_ptr<engine::PreferenceStore> save;
  std::chrono::system_clock::time_point device;  // the device's UTC clock
  FeatureStandIns* features = nullptr;

  // Builds the location; `chest` and `boat` are extra fields of the two treasure controllers,
  // `rewards` of the random reward controller (all JSON object text).
  bool Load(int location = 1, const std::string& rewards = "{}", const std::string& chest = "{}",
            const std::string& boat = "{}") {
    features = world.CreateObject("features")->AddComponent<FeatureStandIns>();
    std::string text = SceneText(location);
    // Each marker includes its leading comma, and Inner brings its own, so the text stays valid
    // JSON with fields or without: {"maxCount": 1} puts , "maxCount": 1 in the marker's place and
    // {} removes it.
    Replace(text, ", \"@rewards\": 0", Inner(rewards));
    Replace(text, ", \"@chest\": 0", Inner(chest));
    Replace(text, ", \"@boat\": 0", Inner(boat));
    engine::SceneLoader loader(world, *registry_, world.FindService<engine::TemplateLibrary>());
    const engine::LoadResult result = loader.LoadText(text, "rewards.json");
    // Each load error fails the test by itself, even where the loader still gives a usable result.
    for (const std::string& error : result.errors) ADD_FAILURE() << error;
    if (!result) return false;
    // One frame lets the new components take their first step. It moves the world alone; device
    // stays put, unlike in Run.
    world.Step(kFrame);
    return true;
  }

  // Frames of 1/60 s; longer frames (`frame`) for hours.
  void Run(double seconds, double frame = kFrame) {
    // Adding 0.5 rounds to the nearest whole frame: 0.05 s gives 3 frames, and 0.01 s gives 1
    // where cutting would give none.
    const int frames = static_cast<int>(seconds / frame + 0.5);
    for (int i = 0; i < frames; ++i) {
      // The device clock moves first, so that the step already sees the new time. Whole
      // microseconds are added: 16666 for a frame of 1/60 s, 60000000 for a minute.
      device += std::chrono::microseconds(static_cast<int64_t>(frame * 1e6));
      world.Step(frame);
    }
  }
  // Runs until `done` or `limit` seconds, whichever first; true when done.
  bool RunUntil(const std::function<bool()>& done, double limit, double frame = kFrame) {
    // The condition is asked before each frame, so one that holds at once costs no time, and one
    // that counts its calls counts frames. After the last frame it is asked once more below.
    for (double t = 0.0; t < limit; t += frame) {
      if (done()) return true;
      Run(frame, frame);
    }
    return done();
  }

  template <class T>
  T* Get(std::string_view name) const {
    engine::SceneObject* object = world.FindObject(name, true);
    return object ? object->GetComponent<T>() : nullptr;
  }
  engine::SceneObject* Object(std::string_view name) const { return world.FindObject(name, true); }
  engine::UiSystem& ui() { return engine::UiSystem::Get(world); }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(world).Get(kind); }
  game::GameController* Game() const { return game::GameController::Instance(); }

 private:
  // Takes what stands between the first { and the last }, so nested objects come through whole.
  // Both braces must be there. Blank content gives an empty string, because a comma alone would
  // break the JSON.
  static std::string Inner(const std::string& object) {
    const auto open = object.find('{');
    const auto close = object.rfind('}');
    const std::string inner = object.substr(open + 1, close - open - 1);
    return inner.find_first_not_of(" \n") == std::string::npos ? std::string() : ", " + inner;
  }
  // Changes the first match only, which is enough because each marker stands once in the scene
  // text. The text must be there: for a missing one find gives npos, and replace throws
  // std::out_of_range.
  static void Replace(std::string& text, const std::string& what, const std::string& with) {
    text.replace(text.find(what), what.size(), with);
  }
  // Buttons stand apart (a press lands on the topmost control under the pointer).
  static std::string Button(const std::string& id, const std::string& name, int y = 0) {
    // The id serves references inside the scene text, the name serves paths in clicks: boxVideo is
    // pressed as BoxWindow/Video. Buttons are 100 high, so two that share a window at 0 and 300
    // leave 200 between them.
    return R"({"id": ")" + id + R"(", "name": ")" + name +
           R"(", "components": [{"type": "UiTransform", "size": [200, 100], "position": [0, )" + std::to_string(y) +
           R"(]}, {"type": "Image"}, {"type": "Button"}]})";
  }
  static std::string Label(const std::string& id) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "components": [{"type": "UiTransform", "size": [400, 100]}, {"type": "Label"}]})";
  }
  static std::string Image(const std::string& id) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "components": [{"type": "UiTransform", "size": [100, 100]}, {"type": "Image"}]})";
  }
  static std::string SceneText(int location) {
    // A window's number is its place in the list. Entry 0 shows the empty object none, and the
    // loop adds 1 to 15; of these just 14 and 15 have a panel, the rest keep the count right.
    std::string panels = R"({"panelName": "none", "priorityID": 0, "panel": "none"})";
    for (int i = 1; i < 16; ++i) {
      panels += R"(, {"panelName": "w", "priorityID": 1)";
      if (i == 14) panels += R"(, "panel": "upgradeWindow")";
      if (i == 15) panels += R"(, "panel": "boxWindow")";
      panels += "}";
    }
    // The same for popups: eleven entries, with the treasure popup in the last place, 10.
    std::string popups = R"({"panelName": "p"})";
    for (int i = 1; i < 11; ++i) popups += i == 10 ? R"(, {"panelName": "treasure", "panel": "treasurePopup"})" : R"(, {"panelName": "p"})";
    // Shared by chest and boat, so both controllers drive the same popup, buttons and badge, while
    // each has upgrade labels of its own.
    const std::string treasureRefs = R"("_iconChest": "popupIcon", "_currentChestTitle": "popupTitle",
        "_currentChestReward": "popupReward", "_claimButton": "popupClaim", "_videoButton": "popupVideo",
        "_buttonParent": "labels", "_upgradeBadge": "treasureBadge")";
    // Components point to each other by id. The location number goes into currentLevelIndex, and
    // the wallet lists locations 1 and 2. The box button sits at -600, clear of the window's video
    // button at 0. The fields that begin with @ are the markers Load replaces.
    return std::string(R"({"objects": [
  {"id": "wallet", "components": [{"type": "PlayerData", "_locationItems": [
    {"sceneBuildIndex": 1, "sceneName": "location1"}, {"sceneBuildIndex": 2, "sceneName": "location2"}]}]},
  {"id": "game", "components": [{"type": "GameController", "currentLevelIndex": )") + std::to_string(location) + R"(}]},
  {"id": "camera", "name": "Camera", "position": [0, 19, -64], "rotation": [20, 0, 0], "components": [{"type": "Camera"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "UiTransform", "anchor": "stretch"}, {"type": "Canvas"}], "children": [
    {"id": "labels", "name": "Labels", "components": [{"type": "UiTransform", "anchor": "stretch"}]},
    )" + Button("boxButton", "SurpriseBoxButton", -600) + R"(,
    {"id": "treasureBadge", "name": "TreasureBadge", "active": false, "components": [{"type": "UiTransform"}]},
    {"id": "panels", "name": "Panels", "components": [{"type": "UiTransform", "anchor": "stretch"},
      {"type": "UIPanelsController", "_panels": [)" + panels + R"(], "_popups": [)" + popups + R"(]}], "children": [
      {"id": "none", "name": "None", "active": false, "components": [{"type": "UiTransform"}]},
      {"id": "boxWindow", "name": "BoxWindow", "active": false, "components": [{"type": "UiTransform", "anchor": "stretch"}], "children": [
        )" + Image("boxIcon") + "," + Label("boxCount") + "," + Label("boxDescription") + "," + Button("boxVideo", "Video") + R"(]},
      {"id": "upgradeWindow", "name": "UpgradeWindow", "active": false, "components": [{"type": "UiTransform", "anchor": "stretch"}], "children": [
        )" + Label("chestTitle") + "," + Label("chestDescription") + "," + Label("chestLevel") + "," + Label("chestPrice") + "," +
           Button("chestBuy", "ChestBuy") + "," + Label("boatTitle") + "," + Label("boatDescription") + "," + Label("boatLevel") + "," +
           Label("boatPrice") + "," + Button("boatBuy", "BoatBuy", 300) + R"(]},
      {"id": "treasurePopup", "name": "TreasurePopup", "active": false, "components": [{"type": "UiTransform", "anchor": "stretch"}], "children": [
        )" + Image("popupIcon") + "," + Label("popupTitle") + "," + Label("popupReward") + "," + Button("popupClaim", "Claim") + "," +
           Button("popupVideo", "ClaimVideo", 300) + R"(]}]}]},
  {"id": "point0", "name": "Point0", "position": [-4, 1, -4]},
  {"id": "point1", "name": "Point1", "position": [3, 1, -5]},
  {"id": "point2", "name": "Point2", "position": [0, 1, 0]},
  {"id": "point3", "name": "Point3", "position": [5, 1, 1]},
  {"id": "rewards", "name": "RandomRewards", "components": [{"type": "RandomRewardController",
    "randomRewardIcon": "boxButton", "_rewardIcon": "boxIcon", "_rewardCount": "boxCount",
    "_rewardCountDescription": "boxDescription", "_videoButton": "boxVideo", "_bubbleParent": "labels",
    "_targetPositions": ["point0", "point1", "point2", "point3"],
    "_randomRewardItems": [
      {"icon": "clock", "name": "SurpriseBox.TimeTravel", "minRewardCount": 10, "maxRewardCount": 31},
      {"icon": "diamond", "name": "SurpriseBox.Diamonds", "minRewardCount": 2, "maxRewardCount": 6},
      {"icon": "wheel", "name": "SurpriseBox.Spins", "minRewardCount": 1, "maxRewardCount": 3},
      {"icon": "ticket", "name": "SurpriseBox.Tickets", "minRewardCount": 1, "maxRewardCount": 4}]
    , "@rewards": 0}]},
  {"id": "chest", "name": "Chest", "components": [{"type": "SpecialRewardController", "_delay": 300, "_maxDelay": 300,
    "_treasureHandler": "chestHolder", "_spawnPoint": ["chestSpot"],
    "_treasureVariants": [{"mainObject": "silver", "icon": "chest"}, {"mainObject": "golden", "icon": "chest"}],
    "_upgradeTitle": "chestTitle", "_upgradeDescription": "chestDescription", "_upgradeLevel": "chestLevel",
    "_upgradePrice": "chestPrice", "_upgradeButton": "chestBuy", )" + treasureRefs + R"(, "@chest": 0}],
   "children": [
    {"id": "chestSpot", "name": "ChestSpot", "position": [2, 1, -4]},
    {"id": "chestHolder", "name": "ChestHolder", "active": false,
     "components": [{"type": "SpecialRewardHandler", "specialRewardController": "chest"}], "children": [
      {"id": "silver", "name": "Silver"}, {"id": "golden", "name": "Golden"}, {"id": "bronze", "name": "Bronze"}]}]},
  {"id": "boat", "name": "Boat", "components": [{"type": "SpecialRewardController", "_isBoat": true, "_delay": 500, "_maxDelay": 500,
    "_treasureHandler": "boatHolder", "_spawnPoint": ["boatSpot"],
    "_treasureVariants": [{"mainObject": "boatHull", "icon": "boat", "priceMin": 1.5, "priceMax": 2.0}],
    "_upgradeTitle": "boatTitle", "_upgradeDescription": "boatDescription", "_upgradeLevel": "boatLevel",
    "_upgradePrice": "boatPrice", "_upgradeButton": "boatBuy", )" + treasureRefs + R"(, "@boat": 0}],
   "children": [
    {"id": "boatSpot", "name": "BoatSpot", "position": [10, 0, -1]},
    {"id": "boatHolder", "name": "BoatHolder", "active": false, "children": [{"id": "boatHull", "name": "BoatHull"}]}]}
]})";
  }

  // Borrowed from the world, which owns it.
  engine::ComponentRegistry* registry_ = nullptr;
};

}  // namespace test
