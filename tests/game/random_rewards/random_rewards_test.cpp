// Coin bubbles and the surprise box: the bubbles' limits and pay, the box's waits, its video
// (paid only when watched to the end), where its reward goes, and its twelve-hour rest on the
// game clock.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"
#include "game/core/event_handler.h"
#include "game/core/player_data.h"
#include "game/features/random_rewards/random_reward_controller.h"
#include "game/features/random_rewards/random_reward_ui_handler.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/random_rewards/rewards_world.h"

namespace {

using game::RandomRewardController;
using game::TimeManager;
using test::RewardsWorld;
using namespace std::chrono_literals;

// The controller comes with the scene, so this gives null until Load has run; each test asks for
// it after loading.
RandomRewardController* Rewards(RewardsWorld& w) { return w.Get<RandomRewardController>("RandomRewards"); }
double Coins() { return game::PlayerData::Instance()->GetCurrentCoins(); }

// A wheel the spins can go to.
class WheelStandIn : public engine::Component, public game::SpinWallet {
 public:
  int spins = 0;
  void AddFreeSpins(int32_t count) override { spins += count; }
};

// ---- coin bubbles ----------------------------------------------------------------------------

TEST(CoinBubbles, UpToThreeFloatAndATapPaysTwoOrThreeSecondsOfIncome) {
  // Seeded before the world exists, so that draws made while the location loads repeat from run to
  // run too.
  engine::Random::Default().Seed(7);
  RewardsWorld w;
  ASSERT_TRUE(w.Load());
  // At 100 coins a second, two or three seconds of income are exactly 200 or 300 coins, the only
  // amounts accepted below.
  w.Game()->UpdateCoinsPerSeccond(100.0);
  RandomRewardController* rewards = Rewards(w);
  int moneyEvents = 0;
  game::EventHandler::Of(w.world).onRandomMoneyReward.Subscribe([&] { ++moneyEvents; });

  // 5-10 s apart, three at most: the third comes within 30 s and no fourth while they stay.
  ASSERT_TRUE(w.RunUntil([&] { return rewards->Bubbles().size() == 3; }, 9.9 * 3));
  w.Run(0.05);
  EXPECT_EQ(rewards->currentCount, 3);
  std::set<const engine::SceneObject*> points;
  for (const auto& bubble : rewards->Bubbles()) points.insert(bubble.Get()->uiPoint.Get());
  EXPECT_EQ(points.size(), 3u) << "each bubble over a point of its own";

  std::set<double> paid;
  // front() needs a bubble in the list, hence the second condition; the frames run at the end of
  // each turn take the tapped one out, which brings the next to the front.
  for (int i = 0; i < 3 && !rewards->Bubbles().empty(); ++i) {
    game::RandomRewardUIHandler* bubble = rewards->Bubbles().front().Get();
    const double before = Coins();
    bubble->TakeReward();
    bubble->TakeReward();  // a second press of the same bubble pays nothing more
    // The difference spans both presses: had the second paid too, it would be 400 to 600 coins and
    // fail the check after the loop. Equal payments merge in the set, so its size says nothing.
    paid.insert(Coins() - before);
    w.Run(2 * RewardsWorld::kFrame);
  }
  for (double coins : paid) EXPECT_TRUE(coins == 200.0 || coins == 300.0) << coins;
  EXPECT_EQ(moneyEvents, 3);
  EXPECT_EQ(w.Count("coinBubbles"), 3);
  EXPECT_EQ(std::count(w.features->haptics.begin(), w.features->haptics.end(), "Light"), 3);
  EXPECT_EQ(rewards->currentCount, 0) << "a tapped bubble goes at the next frame";
}

TEST(CoinBubbles, AnUntappedBubbleGoesAfterTenSecondsAndItsPointRestsTenMore) {
  RewardsWorld w;
  ASSERT_TRUE(w.Load(1, R"({"maxCount": 1})"));
  // Switched off after the load but before the first bubble is due, which leaves Point0 as the
  // only place. With maxCount at 1, currentCount then tells whether that one bubble is there.
  for (const char* name : {"Point1", "Point2", "Point3"}) w.Object(name)->SetActive(false);
  RandomRewardController* rewards = Rewards(w);
  ASSERT_TRUE(w.RunUntil([&] { return rewards->currentCount == 1; }, 10.5));
  ASSERT_TRUE(w.RunUntil([&] { return rewards->currentCount == 0; }, 10.5)) << "gone after its 10 s";
  // Stops half a second short of the point's ten-second rest; the last check then gives 11 s more
  // for the bubble to return.
  w.Run(9.5);
  EXPECT_EQ(rewards->currentCount, 0) << "the only point still rests";
  EXPECT_TRUE(w.RunUntil([&] { return rewards->currentCount == 1; }, 11.0)) << "and is used again after its rest";
}

// ---- the surprise box's button ------------------------------------------------------------------

TEST(SurpriseBox, TheButtonShowsForFortySecondsAndEachAppearanceWaitsTenSecondsLonger) {
  RewardsWorld w;
  // Equal bounds take the chance out of the wait: it starts at 90 s, and the four appearances wait
  // 90, 100, 110 and 120 s.
  ASSERT_TRUE(w.Load(1, R"({"_minTimeRandomReward": 90, "_maxTimeRandomReward": 90})"));
  RandomRewardController* rewards = Rewards(w);
  for (int appearance = 0; appearance < 4; ++appearance) {
    // The wait is drawn when the last showing ends (or at the start).
    EXPECT_NEAR(rewards->IconWaitLeft(), 90.0 + 10.0 * appearance, 2 * RewardsWorld::kFrame) << "appearance " << appearance + 1;
    ASSERT_TRUE(w.RunUntil([&] { return rewards->IconShown(); }, 200.0));
    int shownFrames = 0;
    // RunUntil asks the condition once before each frame. While the button shows, the comma
    // expression counts that frame and yields false, so the run goes on; once hidden, || stops
    // before counting. Forty seconds come to about 2400.
    ASSERT_TRUE(w.RunUntil([&] { return !rewards->IconShown() || (++shownFrames, false); }, 41.0));
    EXPECT_NEAR(shownFrames * RewardsWorld::kFrame, 40.0, 2 * RewardsWorld::kFrame);
  }
  EXPECT_EQ(rewards->ShowCount(), 4);
}

// ---- the video -------------------------------------------------------------------------------

TEST(SurpriseBox, AVideoClosedEarlyOrNotThereLeavesTheOfferStanding) {
  const struct {
    const char* name;
    bool loaded;
  } cases[] = {{"closed early", true}, {"no video loaded", false}};
  for (const auto& c : cases) {
    RewardsWorld w;
    ASSERT_TRUE(w.Load());
    auto* panel = w.world.CreateObject("shop")->AddComponent<test::RewardPanelStandIn>();
    RandomRewardController* rewards = Rewards(w);
    w.features->rewardedLoaded = c.loaded;
    rewards->ShowRandomReward();
    // 15 is the place of BoxWindow in the scene's _panels list, counted from zero.
    EXPECT_TRUE(game::UIPanelsController::Instance()->IsWindowShown(15)) << c.name;
    ASSERT_FALSE(rewards->IsRewardCollect());

    w.ui().Click("BoxWindow/Video");
    if (c.loaded) {
      ASSERT_TRUE(w.features->AdOnScreen()) << c.name;
      EXPECT_TRUE(w.Game()->isAdWatching);
      w.features->CloseAd();
    }
    EXPECT_FALSE(w.Game()->isAdWatching) << c.name;
    EXPECT_FALSE(rewards->IsRewardCollect()) << c.name << ": still on offer";
    EXPECT_TRUE(panel->bundles.empty()) << c.name;
    EXPECT_EQ(rewards->CollectCount(), 0) << c.name;

    // The offer can still be taken, and pays once.
    w.features->rewardedLoaded = true;
    rewards->GetRewardByAd();
    w.features->CompleteAd();
    rewards->GetRewardByAd();
    EXPECT_EQ(panel->bundles.size(), 1u) << c.name;
    EXPECT_EQ(rewards->CollectCount(), 1) << c.name;
    EXPECT_EQ(w.features->adTasks, 1) << c.name;
    // Compares the whole list, so an event sent for the early close or for the second request
    // would fail here too.
    EXPECT_EQ(w.features->designEvents, std::vector<std::string>{"ad_randomReward1"}) << c.name;
    EXPECT_FALSE(game::UIPanelsController::Instance()->IsWindowShown(15)) << c.name << ": the window closed";
  }
}

TEST(SurpriseBox, EveryKindGoesToTheRewardPanelInItsOwnField) {
  engine::Random::Default().Seed(3);
  RewardsWorld w;
  // The limit of 100 is above the 60 boxes the loop can open, so the twelve-hour rest can't begin
  // in between.
  ASSERT_TRUE(w.Load(1, R"({"_randomRewardCollectCountMax": 100})"));
  auto* panel = w.world.CreateObject("shop")->AddComponent<test::RewardPanelStandIn>();
  RandomRewardController* rewards = Rewards(w);
  int boxEvents = 0;
  game::EventHandler::Of(w.world).onSurpriseBox.Subscribe([&] { ++boxEvents; });
  std::set<int> kinds;
  for (int i = 0; i < 60 && kinds.size() < 4; ++i) {
    rewards->ShowRandomReward();
    const int kind = rewards->RewardType();
    const int count = rewards->RewardCount();
    rewards->GetRewardByAd();
    w.features->CompleteAd();
    ASSERT_FALSE(panel->bundles.empty());
    const test::RewardPanelStandIn::Bundle& bundle = panel->bundles.back();
    // Listed in the order of the kind numbers, the same as the scene's _randomRewardItems: time
    // travel 0, diamonds 1, spins 2, tickets 3. A box of kind 1 with 4 diamonds must give 0, 4, 0,
    // 0.
    const int fields[] = {bundle.timeTravel, bundle.diamonds, bundle.spins, bundle.tickets};
    for (int field = 0; field < 4; ++field) EXPECT_EQ(fields[field], field == kind ? count : 0) << "kind " << kind;
    EXPECT_EQ(bundle.noAdTickets, 0);
    EXPECT_TRUE(bundle.usePopup);
    kinds.insert(kind);
  }
  EXPECT_EQ(kinds.size(), 4u) << "every kind is drawn";
  EXPECT_EQ(boxEvents, static_cast<int>(panel->bundles.size()));
  EXPECT_EQ(w.Count("surpriseBoxes"), static_cast<int64_t>(panel->bundles.size()));
}

TEST(SurpriseBox, WithoutTheRewardPanelTheBoxPaysAtOnceAndDrawsOnlyWhatCanBePaid) {
  for (bool withWheel : {false, true}) {
    engine::Random::Default().Seed(11);
    RewardsWorld w;
    ASSERT_TRUE(w.Load(1, R"({"_randomRewardCollectCountMax": 100})"));
    WheelStandIn* wheel = withWheel ? w.world.CreateObject("wheel")->AddComponent<WheelStandIn>() : nullptr;
    RandomRewardController* rewards = Rewards(w);
    game::PlayerData* wallet = game::PlayerData::Instance();
    std::set<int> kinds;
    for (int i = 0; i < 60; ++i) {
      rewards->ShowRandomReward();
      const int kind = rewards->RewardType();
      const int count = rewards->RewardCount();
      // The wallet keeps growing from box to box, so each is judged by its difference. A time
      // travel box shows here as no change in the others.
      const int diamonds = wallet->playerDiamonds(), tickets = wallet->GetCurrentTickets();
      const int spins = wheel ? wheel->spins : 0;
      rewards->GetRewardByAd();
      w.features->CompleteAd();
      kinds.insert(kind);
      EXPECT_EQ(wallet->playerDiamonds() - diamonds, kind == RandomRewardController::Diamonds ? count : 0);
      EXPECT_EQ(wallet->GetCurrentTickets() - tickets, kind == RandomRewardController::Tickets ? count : 0);
      if (wheel) EXPECT_EQ(wheel->spins - spins, kind == RandomRewardController::Spins ? count : 0);
    }
    // A set holds a kind once at most, so count gives 1 if spins were drawn at least once in the
    // 60 boxes and 0 if not.
    EXPECT_EQ(kinds.count(RandomRewardController::Spins), withWheel ? 1u : 0u)
        << "spins only where a wheel takes them";
  }
}

TEST(SurpriseBox, ANoAdTicketPaysAtOnceWithoutAVideo) {
  RewardsWorld w;
  ASSERT_TRUE(w.Load());
  w.Game()->UpdateNoAdTickets(1);
  auto* panel = w.world.CreateObject("shop")->AddComponent<test::RewardPanelStandIn>();
  RandomRewardController* rewards = Rewards(w);
  rewards->ShowRandomReward();
  rewards->GetRewardByAd();
  EXPECT_EQ(w.features->shows, 0);
  EXPECT_EQ(panel->bundles.size(), 1u);
  EXPECT_EQ(game::PlayerData::Instance()->noAdTicketsCount(), 0);
  EXPECT_EQ(w.features->adTasks, 0) << "no video, no ad task";
  EXPECT_FALSE(w.Game()->isAdWatching);
}

// ---- the rest --------------------------------------------------------------------------------

TEST(SurpriseBox, AfterFiveBoxesTheButtonRestsTwelveHoursOnTheGameClock) {
  RewardsWorld w;
  ASSERT_TRUE(w.Load(2, R"({"_minTimeRandomReward": 90, "_maxTimeRandomReward": 90})"));
  RandomRewardController* rewards = Rewards(w);
  for (int i = 0; i < 5; ++i) {
    rewards->ShowRandomReward();
    rewards->GetRewardByAd();
    w.features->CompleteAd();
  }
  // The key ends in the location's number, 2 here, so each location keeps its own count.
  EXPECT_EQ(w.save->GetInt("randomRewardCollectCount2"), 5);
  EXPECT_FALSE(rewards->CanUseRandomReward());
  const auto rested = TimeManager::ParseUtc(w.save->GetString("randomreward_DateOfLastPlayedSecond2"));
  ASSERT_TRUE(rested) << "saved in the invariant form";

  // Minute-long frames: 11.9 h are 714 of them. The button's wait is only 90 s, so nothing but the
  // rest keeps it away; 12 more frames then pass the twelve-hour mark.
  w.Run(11.9 * 3600.0, 60.0);
  EXPECT_FALSE(rewards->IconShown()) << "no appearance while resting";
  EXPECT_FALSE(rewards->CanUseRandomReward());
  w.Run(0.2 * 3600.0, 60.0);
  EXPECT_TRUE(rewards->CanUseRandomReward());
  EXPECT_EQ(w.save->GetInt("randomRewardCollectCount2"), 0);
  // Back to half-second frames, since a minute-long one could step right over the button's forty
  // seconds.
  EXPECT_TRUE(w.RunUntil([&] { return rewards->IconShown(); }, 200.0, 0.5)) << "and the button comes back";
}

// Time spent before the location started (the start-up scene, another location) must not
// shorten the rest, and a saved start that can't be right restarts it with a log line.
TEST(SurpriseBox, TheRestCountsFromItsSavedStartOnly) {
  const struct {
    const char* name;
    double runBefore;        // seconds the app ran before this location started
    // A negative value puts the start ahead of the clock: now minus -24 h is a day from now.
    std::chrono::seconds startBeforeLoad;  // the saved start, this long before the load
    const char* savedText;   // or this text
    // Twelve hours less the part already rested: a start 11 h back leaves 1 h, and a refused start
    // leaves the full 12.
    double restLeft;         // hours left after the load
  } cases[] = {
      {"three hours of another scene first", 3 * 3600.0, 11h, nullptr, 1.0},
      {"a start written in a local culture's form", 0.0, 0s, "25.12.2026 01:00:00", 12.0},
      {"a start ahead of the clock (set back a day)", 0.0, -24h, nullptr, 12.0},
  };
  for (const auto& c : cases) {
    RewardsWorld w;
    w.Run(c.runBefore, 60.0);
    const TimeManager::TimePoint now = TimeManager::Of(w.world).GetCurrentDateTime();
    // Count and start are written before the load, as an earlier session would have left them for
    // the controller to find.
    w.save->SetInt("randomRewardCollectCount1", 5);
    if (c.savedText)
      w.save->SetString("randomreward_DateOfLastPlayedSecond1", c.savedText);
    else
      TimeManager::WriteSavedTime(*w.save, "randomreward_DateOfLastPlayedSecond1", now - c.startBeforeLoad);
    engine::LogCapture log;
    ASSERT_TRUE(w.Load());
    if (c.savedText) EXPECT_TRUE(log.Contains("randomreward_DateOfLastPlayedSecond1")) << c.name;
    RandomRewardController* rewards = Rewards(w);
    EXPECT_FALSE(rewards->CanUseRandomReward()) << c.name;
    // Checks both sides of the end: six minutes before it and, 12 frames later, six minutes after.
    // With 1 h left that is 54 frames first, with 12 h left 714.
    w.Run((c.restLeft - 0.1) * 3600.0, 60.0);
    EXPECT_FALSE(rewards->CanUseRandomReward()) << c.name << ": still resting";
    w.Run(0.2 * 3600.0, 60.0);
    EXPECT_TRUE(rewards->CanUseRandomReward()) << c.name << ": rested";
    EXPECT_TRUE(TimeManager::ParseUtc(w.save->GetString("randomreward_DateOfLastPlayedSecond1"))) << c.name;
  }
}

}  // namespace
