// The one rewarded-video start every feature's ad button uses: what a filled, an empty, an
// early-closed and a ticket-paid video do, in which order, and that an owner gone before the
// network answers is never called while the watching flag still ends clear.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/component.h"
#include "engine/scene/component_registry.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/services/ads/rewarded_video.h"
#include "tests/game/boosters/feature_world.h"

namespace {

using game::RewardedVideo;
using game::VideoStart;
using AdType = game::AdsOperations::AdType;
using Outcome = test::FakeAds::Outcome;

// A feature's stand-in: it owns the callbacks and its "a video is on screen" mark.
class VideoOwner : public engine::Component {
 public:
  bool onScreen = false;
};

class RewardedVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    w.world.FindService<engine::ComponentRegistry>()->Register<VideoOwner>("VideoOwner");
    ASSERT_TRUE(w.Load(R"([
      {"id": "game", "components": [{"type": "GameController"}]},
      {"id": "owner", "components": [{"type": "VideoOwner"}]}
    ])"));
    owner = w.Get<VideoOwner>("owner");
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override { engine::Log::SetStandardErrorEnabled(true); }

  // A video whose callbacks write into the same list the stand-in tasks and analytics write to,
  // so the test reads one ordered story.
  RewardedVideo Recorded(bool due = true) {
    std::vector<std::string>& story = w.tasks->calls;
    const bool& mark = owner->onScreen;
    RewardedVideo video;
    video.placement = "ad_test1";
    video.showing = &owner->onScreen;
    video.onShowing = [&story, &mark, this] {
      story.push_back(std::string("showing") + (Watching() ? "" : " (not watching!)") + (mark ? "" : " (no mark!)"));
    };
    video.due = [&story, &mark, due] {
      story.push_back(std::string("due?") + (mark ? " (mark still up!)" : ""));
      return due;
    };
    video.onReward = [&story, this] {
      story.push_back(std::string("reward") + (Watching() ? " (still watching!)" : ""));
    };
    video.onClosed = [&story, &mark] { story.push_back(std::string("closed") + (mark ? " (mark still up!)" : "")); };
    return video;
  }
  bool Watching() const { return w.Game()->isAdWatching; }

  test::FeatureWorld w;
  VideoOwner* owner = nullptr;
};

TEST_F(RewardedVideoTest, EachWayAVideoCanGoCountsAndPaysAsItShould) {
  struct Case {
    const char* name;
    bool loaded;
    Outcome outcome;
    int tickets;          // no-ad tickets held
    bool ticketStandsIn;
    bool due;             // what the feature answers when the video ends
    AdType type;
    VideoStart start;
    std::vector<std::string> story;
    int ticketsLeft;
  } cases[] = {
      {"filled, watched to the end", true, Outcome::Complete, 0, true, true, AdType::RewardedVideo,
       VideoStart::Showing, {"showing", "due?", "UpdateAdTask reward", "ad_test1", "reward"}, 0},
      {"no fill", false, Outcome::Complete, 0, true, true, AdType::RewardedVideo, VideoStart::NoVideo, {}, 0},
      {"closed early", true, Outcome::Close, 0, true, true, AdType::RewardedVideo, VideoStart::Showing,
       {"showing", "closed"}, 0},
      {"a no-ad ticket stands in", true, Outcome::Complete, 2, true, true, AdType::RewardedVideo, VideoStart::Ticket,
       {"due?", "reward"}, 1},
      {"a ticket is held but may not stand in", true, Outcome::Complete, 2, false, true, AdType::RewardedVideo,
       VideoStart::Showing, {"showing", "due?", "UpdateAdTask reward", "ad_test1", "reward"}, 2},
      {"watched, but nothing is owed any more", true, Outcome::Complete, 0, true, false, AdType::RewardedVideo,
       VideoStart::Showing, {"showing", "due?"}, 0},
      {"a ticket when nothing is owed", true, Outcome::Complete, 1, true, false, AdType::RewardedVideo,
       VideoStart::Ticket, {"due?"}, 0},
      {"an interstitial is logged but not counted", true, Outcome::Complete, 0, true, true, AdType::Interstitial,
       VideoStart::Showing, {"showing", "due?", "ad_test1", "reward"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.tasks->calls.clear();
    w.ads->shown.clear();
    w.ads->loaded = c.loaded;
    w.ads->outcome = c.outcome;
    w.Wallet()->UpdateNoAdTickets(c.tickets - w.Wallet()->noAdTicketsCount());
    RewardedVideo video = Recorded(c.due);
    video.type = c.type;
    video.ticketStandsIn = c.ticketStandsIn;
    EXPECT_EQ(game::WatchRewardedVideo(*owner, std::move(video)), c.start);
    EXPECT_EQ(w.tasks->calls, c.story);
    EXPECT_EQ(w.Wallet()->noAdTicketsCount(), c.ticketsLeft);
    EXPECT_EQ(w.ads->shown.size(), c.start == VideoStart::Showing ? 1u : 0u);
    EXPECT_FALSE(Watching());
    EXPECT_FALSE(owner->onScreen);
  }
}

TEST_F(RewardedVideoTest, TheFlagHoldsWhileTheVideoShowsAndAGoneOwnerIsNeverCalled) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched to the end" : "closed early");
    if (!owner) {
      engine::SceneObject* again = w.world.CreateObject("owner");
      owner = again->AddComponent<VideoOwner>();
    }
    w.tasks->calls.clear();
    w.ads->outcome = Outcome::Hold;
    EXPECT_EQ(game::WatchRewardedVideo(*owner, Recorded()), VideoStart::Showing);
    EXPECT_TRUE(Watching());  // other ads hold back and the absence is the video's
    EXPECT_TRUE(owner->onScreen);
    EXPECT_EQ(w.tasks->calls, std::vector<std::string>{"showing"});

    w.world.Destroy(&owner->Object());  // the location is left while the video plays
    w.world.Step(0.0);
    owner = nullptr;
    w.ads->Finish(watched);
    EXPECT_EQ(w.tasks->calls, std::vector<std::string>{"showing"});  // nothing counted, paid or called
    EXPECT_FALSE(Watching());
  }
}

TEST_F(RewardedVideoTest, APlacementReadAtTheEndNamesWhatTheVideoBoughtThen) {
  w.ads->outcome = Outcome::Hold;
  std::string boost = "ad_doubleMoney5";
  RewardedVideo video;
  video.placement = [&boost] { return boost; };
  game::WatchRewardedVideo(*owner, std::move(video));
  boost = "ad_doubleMoney15";  // the boost started some other way meanwhile
  w.ads->Finish(true);
  EXPECT_EQ(w.tasks->calls, (std::vector<std::string>{"UpdateAdTask reward", "ad_doubleMoney15"}));
}

}  // namespace
