// feature_world.h - the economy's small world (economy_world.h) with the income features'
// component types, a hand-set wall clock and stand-ins for the ads, the rewarded tasks and
// analytics that record what the features asked of them.
//
//   test::FeatureWorld w;
//   ASSERT_TRUE(w.Load(R"([ {"id": "game", ...}, {"id": "boosters", ...} ])"));
//   w.ads->outcome = test::FakeAds::Outcome::Hold;   // the video stays on screen
//   w.wall += std::chrono::minutes(10);              // the device clock moves
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/component_registry.h"
#include "engine/ui/ui_components.h"
#include "game/core/feature_operations.h"
#include "game/features/boosters/register_boosters_components.h"
#include "game/features/time_travel/register_time_travel_components.h"
#include "game/ui/panels/register_panel_components.h"
#include "tests/game/core_logic/economy_world.h"

namespace test {

// An ad network of the test's choosing: every ad is loaded unless `loaded` is false, and a show
// ends as `outcome` says (Hold keeps it on screen until Finish).
class FakeAds : public engine::Component, public game::AdsOperations {
 public:
  enum class Outcome { Complete, Close, Hold };
  bool loaded = true;
  Outcome outcome = Outcome::Complete;
  std::vector<AdType> shown;

  bool Loaded(AdType) const override { return loaded; }
  void Show(AdType type, std::function<void()> onCompleted, std::function<void()> onClosed) override {
    if (!loaded) return;
    shown.push_back(type);
    completed_ = std::move(onCompleted);
    closed_ = std::move(onClosed);
    if (outcome != Outcome::Hold) Finish(outcome == Outcome::Complete);
  }
  // Ends the held ad: watched to the end, or closed early.
  void Finish(bool watched) {
    auto completed = std::move(completed_);
    auto closed = std::move(closed_);
    if (watched && completed) completed();
    if (!watched && closed) closed();
  }

 private:
  std::function<void()> completed_, closed_;
};

// The rewarded tasks and analytics, as lines: "UpdateAdTask reward", "ad_doubleMoney5".
class FakeTasks : public engine::Component, public game::RewardedTasks, public game::AnalyticsEvents {
 public:
  std::vector<std::string> calls;
  void UpdateAdTask(bool withReward) override { calls.push_back(withReward ? "UpdateAdTask reward" : "UpdateAdTask"); }
  void SimpleRewardByAd() override {}
  void SetCurrentTask(int32_t) override {}
  void DesignEvent(std::string_view name) override { calls.emplace_back(name); }
};

class FeatureWorld : public EconomyWorld {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  explicit FeatureWorld(std::unique_ptr<engine::PreferenceStore> store = nullptr) : EconomyWorld(std::move(store)) {
    engine::ComponentRegistry& registry = *world.FindService<engine::ComponentRegistry>();
    engine::RegisterUiComponents(registry);
    game::RegisterPanelComponents(registry);
    game::RegisterBoostersComponents(registry);
    game::RegisterTimeTravelComponents(registry);
    registry.Register<FakeAds>("FakeAds");
    registry.Register<FakeTasks>("FakeTasks");
    world.GetClock().SetWallClock([this] { return wall; });
  }

  // Loads the objects after the wallet, a stand-in ad network and rewarded tasks.
  bool Load(std::string_view objects, double coins = 0.0) {
    std::string text = R"([{"id": "ads", "components": [{"type": "FakeAds"}, {"type": "FakeTasks"}]},)";
    text += std::string(objects).substr(1);
    if (!EconomyWorld::Load(text, coins)) return false;
    ads = Get<FakeAds>("ads");
    tasks = Get<FakeTasks>("ads");
    return true;
  }

  // Frames of `step` seconds for `seconds` (large steps pass minutes of boost quickly).
  void RunBy(double seconds, double step) {
    for (double done = 0.0; done < seconds - 1e-9; done += step) world.Step(step);
  }

  TimePoint wall = TimePoint(std::chrono::seconds(1798164000));  // 2026-12-25T02:00:00Z
  FakeAds* ads = nullptr;
  FakeTasks* tasks = nullptr;
};

}  // namespace test
