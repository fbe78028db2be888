// The seams where features outside the core join it: found when their component is in the
// world, skipped when not, and told what the core promises to tell them.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/player_data.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::LevelItemType;
using test::json;

// A tutorial, an ads network, haptics and tasks that write down what they are told.
class Listener : public engine::Component,
                 public game::TutorialSteps,
                 public game::AdsOperations,
                 public game::HapticsOperations,
                 public game::RewardedTasks {
 public:
  // The calls in the order they came, so a test can compare the whole sequence.
  std::vector<std::string> heard;
  // Both defaults let a timed interstitial through. A test changes just the one whose effect it
  // checks.
  bool firstTutorialEnded = true;
  bool interstitialLoaded = true;
  std::function<void()> completeAd;  // the last shown ad's "watched to the end"

  bool FirstTutorialEnded() const override { return firstTutorialEnded; }
  // The time is cut to whole seconds, so 3.0 and 3.9 both read "fade 3".
  void DoBackgroundFade(float waitTime) override { heard.push_back("fade " + std::to_string(static_cast<int>(waitTime))); }
  void OnTap() override { heard.push_back("tap"); }
  void OnFastUpgrade() override { heard.push_back("fast upgrade"); }
  void OnEnviromentUpgrade() override { heard.push_back("enviroment upgrade"); }
  void OnLevelPartUpgraded(const game::LevelPartHandler&) override { heard.push_back("part upgraded"); }
  void CheckInTutorial(const game::LevelPartHandler&) override { heard.push_back("check part"); }
  bool TakesCollectionSpeed(const game::GroupHandler&) override { return false; }

  // Only interstitials are reported as loaded; a question about another type of ad gets a no.
  bool Loaded(AdType type) const override { return type == AdType::Interstitial && interstitialLoaded; }
  // The ad stays open: its end is stored for the test to call, and the second callback is dropped.
  void Show(AdType, std::function<void()> onCompleted, std::function<void()>) override {
    heard.push_back("show interstitial");
    completeAd = std::move(onCompleted);
  }
  void TriggerTaptic(std::string_view type) override { heard.push_back("haptic " + std::string(type)); }
  void UpdateAdTask(bool withReward) override { heard.push_back(withReward ? "ad task paid" : "ad task"); }
  void SimpleRewardByAd() override { heard.push_back("free diamonds"); }
  void SetCurrentTask(int32_t) override {}

  // Whole entries are compared, so "ad task" doesn't count an "ad task paid".
  int Count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};

// A review prompt whose state stays 0, the value the tests use for a question without an answer.
// The effect comes from adding it: a world with no prompt at all doesn't hold ads back.
class ReviewNotAnswered : public engine::Component, public game::ReviewPrompt {
 public:
  int32_t ReviewQuestionState() const override { return 0; }
};

// The smallest location these tests need: a controller and one enviroment line, joined by the id
// "env".
json Location() {
  return json::array({test::Controller({{"enviromentHandlers", {"env"}}}), test::Line("env", LevelItemType::Enviroment, {10})});
}

TEST(FeatureSeams, APresentFeatureHearsThePlayersActions) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(Location().dump(), 1e6));
  // The listener joins after the scene has loaded, so the core has to find it when it needs it and
  // not only at load.
  auto* listener = w.world.CreateObject("features")->AddComponent<Listener>();
  game::GameController* game = w.Game();
  w.Run(1.0);  // the first offer is chosen

  game->RewardedClick();
  game->UpdateItem(static_cast<int>(LevelItemType::Enviroment));
  // Comparing the whole list checks the order and also that nothing more was heard, such as a
  // second haptic.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"tap", "fade 3", "enviroment upgrade", "haptic Light",
                                                        "fast upgrade"}));
  EXPECT_EQ(w.Get<game::GroupController>("env")->currentLevel, 1) << "the purchase itself went through";
}

TEST(FeatureSeams, ATimedInterstitialGoesThroughTheAdsAndItsEndReachesTheTasks) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(Location().dump()));
  auto* listener = w.world.CreateObject("features")->AddComponent<Listener>();
  game::GameController* game = w.Game();
  // The ads joined after the load, so the controller has to be told to look for them again before
  // the timer can lead to a show.
  game::EventHandler::Of(w.world).OnInternetConnectionEvent();  // the controller asks the ads again
  // 152 s are long enough for the first timed interstitial and too short for a second, hence the
  // exact count of 1.
  w.Run(152.0);
  ASSERT_EQ(listener->Count("show interstitial"), 1);
  EXPECT_TRUE(game->isAdWatching) << "until the ad reports back";
  // The test plays the part of the ad network here. The flag falls inside this call, with no frame
  // in between.
  listener->completeAd();
  EXPECT_FALSE(game->isAdWatching);
  // The tasks hear of the ad without a reward: a paid one would be written down as "ad task paid".
  EXPECT_EQ(listener->Count("ad task"), 1);
}

// Each of the last two rows changes one condition against the first, so a 0 can be traced to that
// condition alone.
TEST(FeatureSeams, TheTutorialAndTheReviewPromptHoldTimedInterstitialsBack) {
  const struct {
    const char* name;
    bool firstTutorialEnded;
    bool reviewAnswered;
    int shown;
  } cases[] = {
      {"both let it through", true, true, 1},
      {"the first tutorial still runs", false, true, 0},
      {"the review question was never answered", true, false, 0},
  };
  for (const auto& c : cases) {
    // Every case gets its own world, so no timer or remembered feature carries over from the case
    // before.
    test::EconomyWorld w;
    ASSERT_TRUE(w.Load(Location().dump()));
    engine::SceneObject* features = w.world.CreateObject("features");
    auto* listener = features->AddComponent<Listener>();
    listener->firstTutorialEnded = c.firstTutorialEnded;
    // The component is added only for the unanswered case. In the other two the world has no
    // review prompt.
    if (!c.reviewAnswered) features->AddComponent<ReviewNotAnswered>();
    game::EventHandler::Of(w.world).OnInternetConnectionEvent();
    w.Run(152.0);
    EXPECT_EQ(listener->Count("show interstitial"), c.shown) << c.name;
  }
}

TEST(FeatureSeams, TheLookupFollowsTheFeaturesComponent) {
  engine::World world;
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), nullptr);
  // The second question may be answered from memory. The lookups after it check that a remembered
  // miss doesn't outlive the arrival of the feature.
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), nullptr) << "a remembered miss";
  engine::SceneObject* object = world.CreateObject("tutorial");
  auto* listener = object->AddComponent<Listener>();
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), listener) << "found once it arrives";
  // One component serves several interfaces, and each is looked up by its own type.
  EXPECT_EQ(game::FindFeature<game::AdsOperations>(world), listener) << "each interface on its own";
  world.Destroy(object);
  // The step lets the destruction take effect before the next lookup.
  world.Step(0.016);
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), nullptr) << "an empty reference once it is gone";

  // A feature that arrives on an object already there, in the frame another object goes: the
  // number of objects is the same as at the remembered miss, yet the feature must be found.
  engine::SceneObject* holder = world.CreateObject("holder");
  engine::SceneObject* leaving = world.CreateObject("leaving");
  world.Step(0.016);
  // This lookup leaves a remembered miss with two objects in the world, "holder" and "leaving".
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), nullptr);
  world.Destroy(leaving);
  world.Step(0.016);
  // "newcomer" brings the number of objects back to two, so a lookup that compared only that
  // number would keep the old miss.
  world.CreateObject("newcomer");
  auto* late = holder->AddComponent<Listener>();
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), late);
  // With its last listener gone, this world has nothing of its own to find when the other one gets
  // a tutorial.
  world.Destroy(holder);
  world.Step(0.016);

  engine::World other;
  other.CreateObject("tutorial")->AddComponent<Listener>();
  EXPECT_EQ(game::FindFeature<game::TutorialSteps>(world), nullptr) << "another world's feature is not this one's";
}

// Both worlds are alive at once. A single wallet shared by the whole program would pass the first
// check and fail the later ones.
TEST(FeatureSeams, EachWorldFindsItsOwnWallet) {
  engine::World first;
  auto* firstWallet = first.CreateObject("PlayerData")->AddComponent<game::PlayerData>();
  EXPECT_EQ(game::PlayerData::Instance(first), firstWallet);
  engine::World second;
  EXPECT_EQ(game::PlayerData::Instance(second), nullptr) << "the first world's wallet is not the second's";
  auto* secondWallet = second.CreateObject("PlayerData")->AddComponent<game::PlayerData>();
  EXPECT_EQ(game::PlayerData::Instance(second), secondWallet);
  // The first world is asked again last, to show that finding the second wallet didn't replace the
  // first.
  EXPECT_EQ(game::PlayerData::Instance(first), firstWallet);
}

}  // namespace
