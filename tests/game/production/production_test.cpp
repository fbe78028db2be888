// production_test.cpp - the bars over hand-collected groups: a bought line pays through its
// bar, automatic collection, the level-skip offer and what it pays, and the skip schedule.
//
// The location is small: a hand-collected Animals line "fish" (one group "Fish pond"), the
// real HUD and bar templates, a screen-space canvas with a camera, and a recorder standing in
// for the ads, the ad tasks, analytics and haptics, whose videos the test ends by hand.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/island-sim/bot_habit.h"
#include "apps/island-sim/habit_production.h"
#include "engine/camera/camera.h"
#include "engine/core/ray.h"
#include "engine/object/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/short_scale_string.h"
#include "game/features/production/production_bars_controller.h"
#include "game/features/production/production_ui_handler.h"
#include "tests/game/ui_hud/hud_world.h"

namespace {

using game::LevelItemType;
using test::json;

// The seams the bar reaches: ads (videos end when the test says), ad tasks, analytics, haptics.
class SeamRecorder : public engine::Component,
                     public game::AdsOperations,
                     public game::RewardedTasks,
                     public game::AnalyticsEvents,
                     public game::HapticsOperations {
 public:
  bool loaded = true;
  int shows = 0;
  std::function<void()> completed, closed;  // of the video on screen
  int adTasks = 0;
  std::vector<std::string> events;
  int haptics = 0;

  bool Loaded(AdType type) const override { return loaded && type == AdType::RewardedVideo; }
  void Show(AdType, std::function<void()> onCompleted, std::function<void()> onClosed) override {
    ++shows;
    completed = std::move(onCompleted);
    closed = std::move(onClosed);
  }
  // The video ends: watched (the network reports the reward, then the close) or closed early.
  void Finish(bool watched) {
    auto onCompleted = std::move(completed);
    auto onClosed = std::move(closed);
    if (watched && onCompleted) onCompleted();
    if (onClosed) onClosed();
  }
  void UpdateAdTask(bool) override { ++adTasks; }
  void SimpleRewardByAd() override {}
  void SetCurrentTask(int32_t) override {}
  void DesignEvent(std::string_view name) override { events.emplace_back(name); }
  void TriggerTaptic(std::string_view) override { ++haptics; }
};

constexpr float kSpeed = 5.0f;  // seconds a cycle
constexpr int kMultiplier = 2;

// The fish line with the bars' controller, a camera looking along +z from z = -30 and the
// screen-space canvas the bars float on. `groupMax`: the group's share; `endless`: the line
// may pass its maximum.
json Location(int groupMax, bool endless, json extraObjects = json::array(), json controller = json::object()) {
  json line = test::Line("fish", LevelItemType::Animals, {groupMax}, {}, {{"_isLevelInfinity", endless}},
                         {{"autoCollect", false}, {"productionSpeed", kSpeed}, {"collectingMultiliper", kMultiplier},
                          {"autoCollectingPrice", 20}, {"collectionSpeedMaxLevel", 10},
                          {"_forNonAutoColectingPoint", "fish_point"}});
  line["children"][0]["name"] = "Fish pond";
  controller["animalHandlers"] = {"fish"};
  if (!controller.contains("generationsHandlers")) controller["generationsHandlers"] = json::array();
  controller["generationsHandlers"].push_back("fish_g0");
  json objects = {test::Controller(controller), line,
                  {{"id", "fish_point"}, {"name", "fish_point"}, {"position", {0, 0, 0}}},
                  {{"id", "camera"}, {"position", {0, 0, -30}}, {"components", {{{"type", "Camera"}}}}},
                  {{"id", "screenSpace"},
                   {"components",
                    {{{"type", "UiTransform"}, {"anchor", "stretch"}},
                     {{"type", "Canvas"}, {"sortOrder", 1}},
                     {{"type", "SSCScript"}, {"_parentTransforms", {"islandLabels"}}, {"camera", "camera"}}}},
                   {"children",
                    {{{"id", "islandLabels"}, {"components", {{{"type", "UiTransform"}, {"anchor", "stretch"}}}}}}}},
                  {{"id", "production_bars"},
                   {"name", "ProductionBars"},
                   {"components", {{{"type", "ProductionBarsController"}}}}}};
  for (auto& extra : extraObjects) objects.push_back(extra);
  return objects;
}

class Production : public ::testing::Test {
 protected:
  // Loads with the line at `savedLevel` (as a save would give it).
  bool Start(int savedLevel = 0, int groupMax = 100, bool endless = true, json extra = json::array(),
             json controller = json::object()) {
    if (savedLevel > 0) w.store->SetInt("t.fish.level", savedLevel);
    json objects = Location(groupMax, endless, std::move(extra), std::move(controller));
    if (barsCanvasOrder)
      for (json& object : objects)
        if (object.value("id", "") == "production_bars") {
          object["components"].push_back({{"type", "UiTransform"}, {"anchor", "stretch"}});
          object["components"].push_back({{"type", "Canvas"}, {"sortOrder", *barsCanvasOrder}});
        }
    if (!w.Load(objects, 1e9)) return false;
    seams = w.world.CreateObject("seams")->AddComponent<SeamRecorder>();
    w.Frame();
    return true;
  }

  game::GroupController* Line() const { return w.Get<game::GroupController>("fish"); }
  game::GroupHandler* Group() const { return w.Get<game::GroupHandler>("Fish pond"); }
  game::ProductionBarsController* Bars() const { return w.Get<game::ProductionBarsController>("ProductionBars"); }
  game::ProductionUIHandler* Bar() const { return Bars()->BarOf(*Group()); }
  double Coins() const { return w.Wallet()->GetCurrentCoins(); }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(w.world).Get(kind); }
  bool Shown(const std::string& control) { return w.ui().IsVisible("ProductionBarFishpond/" + control); }
  bool Press(const std::string& control) { return w.ui().Click("ProductionBarFishpond/" + control); }

  // Buys one level of the line the way a row does, and lets the level-up routine finish.
  void BuyLevel() {
    w.Game()->UpdateAnimals(Line(), false, false);
    w.Run(1.0);
  }

  test::HudWorld w;
  SeamRecorder* seams = nullptr;
  std::optional<int> barsCanvasOrder;  // set: the bars' controller is a canvas of that order
};

// ---- collection ----------------------------------------------------------------------------

TEST_F(Production, ABoughtHandCollectedLinePaysOneBatchPerTapHoweverLongItWaited) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Bar(), nullptr) << "no bar before the first level";
  BuyLevel();
  ASSERT_NE(Bar(), nullptr) << "buying the first level makes the group's bar";
  const double batch = Group()->GetCurrentCurrency() * kMultiplier;
  ASSERT_GT(batch, 0.0);
  std::string amount;
  EXPECT_EQ(w.ui().TextOf("ProductionBarFishpond/ProductionText"),
            "+" + std::string(game::ShortScaleString::parseDouble(amount, batch, 2, 1000, true)));

  w.Run(kSpeed - 1.0);
  EXPECT_FALSE(Shown("_takeRewardUI")) << "the bar is still filling";
  EXPECT_TRUE(Shown("SliderUI"));
  const double before = Coins();
  w.Run(300.0);  // full long ago: it waits for the tap and pays nothing by itself
  EXPECT_DOUBLE_EQ(Coins(), before);
  ASSERT_TRUE(Shown("_takeRewardUI"));
  EXPECT_FALSE(Shown("SliderUI"));

  ASSERT_TRUE(Press("_takeRewardUI"));
  EXPECT_DOUBLE_EQ(Coins(), before + batch) << "exactly one batch";
  EXPECT_EQ(Count("collections"), 1);
  EXPECT_EQ(seams->haptics, 1) << "a tap collection answers with a light pulse";
  EXPECT_FALSE(Shown("_takeRewardUI")) << "the next cycle starts at once";
  EXPECT_FALSE(Press("_takeRewardUI")) << "a second tap finds no button";
  EXPECT_DOUBLE_EQ(Coins(), before + batch);
}

TEST_F(Production, AutomaticCollectionPaysOnceAtPurchaseAndThenEveryCycleQuietly) {
  ASSERT_TRUE(Start(1));
  ASSERT_NE(Bar(), nullptr) << "a loaded level makes the bar";
  w.Wallet()->UpdateDiamonds(20);
  const double batch = Group()->GetCurrentCurrencyTake();
  double coins = Coins();
  Group()->UpdateCollectionType();  // the big row's automatic-collection button
  EXPECT_TRUE(Group()->autoAutoCollect);
  EXPECT_DOUBLE_EQ(Coins(), coins + batch) << "the one collection at the purchase";
  EXPECT_EQ(Count("autoCollections"), 1);
  const int hapticsAfterPurchase = seams->haptics;

  coins = Coins();
  w.Run(3 * kSpeed + 0.5);
  EXPECT_DOUBLE_EQ(Coins(), coins + 3 * batch) << "one batch a cycle";
  EXPECT_EQ(Count("autoCollections"), 4);
  EXPECT_EQ(Count("collections"), 0);
  EXPECT_EQ(seams->haptics, hapticsAfterPurchase) << "automatic batches pulse nothing";
  EXPECT_FALSE(Shown("_takeRewardUI")) << "the bar never waits for a tap";

  // A frame longer than several cycles (a stalled device) still pays each of them.
  coins = Coins();
  w.world.Step(3 * kSpeed);
  EXPECT_DOUBLE_EQ(Coins(), coins + 3 * batch);
}

TEST_F(Production, ACollectionStartsTheNextCycleWithTheSpeedBoughtMeanwhile) {
  ASSERT_TRUE(Start(1));
  w.Run(kSpeed + 0.1);
  ASSERT_TRUE(Shown("_takeRewardUI"));
  Group()->UpdateCollectionSpeed();
  const float faster = Group()->productionSpeed;
  ASSERT_LT(faster, kSpeed);
  ASSERT_TRUE(Press("_takeRewardUI"));
  w.Run(faster - 0.1);
  EXPECT_FALSE(Shown("_takeRewardUI"));
  w.Run(0.2);
  EXPECT_TRUE(Shown("_takeRewardUI"));
}

// The cycle time bought is the cycle time kept after a restart.
TEST(ProductionCycleTime, IsTheSameAfterThePurchaseAndAfterARestart) {
  float bought = 0.0f;
  {
    test::HudWorld w;
    ASSERT_TRUE(w.Load(Location(100, true), 1e9));
    auto* group = w.Get<game::GroupHandler>("Fish pond");
    w.Game()->UpdateAnimals(w.Get<game::GroupController>("fish"), false, false);
    w.Run(1.0);
    for (int i = 0; i < 3; ++i) group->UpdateCollectionSpeed();
    ASSERT_EQ(group->collectionSpeedLevel, 3);
    bought = group->productionSpeed;
  }
  test::HudWorld w;
  w.store->SetInt("t.fish.level", 1);
  w.store->SetInt("t.fish.g0.collectionSpeedLevel", 3);
  ASSERT_TRUE(w.Load(Location(100, true), 1e9));
  EXPECT_FLOAT_EQ(w.Get<game::GroupHandler>("Fish pond")->productionSpeed, bought);
  EXPECT_LT(bought, kSpeed);
}

// ---- placement -----------------------------------------------------------------------------

TEST_F(Production, TheBarFloatsOverItsPointAndHidesBehindTheCamera) {
  ASSERT_TRUE(Start(1));
  engine::SceneObject* bar = w.world.FindObject("ProductionBarFishpond");
  ASSERT_NE(bar, nullptr);
  const engine::UiTransform& rect = engine::UiTransform::Of(*bar);
  EXPECT_TRUE(rect.IsVisible());
  EXPECT_NEAR(rect.ScreenPosition().x, 540.0f, 1.0f) << "the point is straight ahead";
  EXPECT_NEAR(rect.ScreenPosition().y, 960.0f, 1.0f);

  w.world.FindObject("fish_point")->SetPosition({0.0f, 0.0f, -60.0f});  // behind the camera
  w.Frame();
  EXPECT_FALSE(rect.IsVisible());
  w.world.FindObject("fish_point")->SetPosition({7.5f, 0.0f, 0.0f});  // just inside the right edge
  w.Frame();
  EXPECT_TRUE(rect.IsVisible());
  EXPECT_LE(rect.ScreenRect().Max().x, 1080.0f - 48.0f + 0.5f) << "the whole bar stays inside the safe margin";
  w.world.FindObject("fish_point")->SetPosition({500.0f, 0.0f, 0.0f});  // far off to the side
  w.Frame();
  EXPECT_FALSE(rect.IsVisible());
  w.world.FindObject("fish_point")->SetPosition({0.0f, 0.0f, 0.0f});
  w.Frame();
  EXPECT_TRUE(rect.IsVisible());
}

// On a canvas beneath the HUD's, a bar that floats past the tap button leaves the tap to it.
TEST_F(Production, ABarUnderTheInterfaceNeverTakesItsTaps) {
  barsCanvasOrder = -1;
  ASSERT_TRUE(Start(1));
  ASSERT_NE(Bar(), nullptr);
  // Put the group's point right under the tap button, and let the bar fill.
  const glm::vec2 tap = engine::UiTransform::Of(*w.world.FindObject("clikerIcon")).ScreenPosition();
  const auto* camera = w.world.FindObject("camera")->GetComponent<engine::Camera>();
  const engine::Ray ray = camera->ScreenPointToRay(tap, {1080.0f, 1920.0f});
  w.world.FindObject("fish_point")->SetPosition(ray.origin + ray.direction * 30.0f);
  w.Run(kSpeed + 0.5);
  ASSERT_TRUE(Shown("_takeRewardUI"));
  const double coins = Coins();
  ASSERT_TRUE(w.ui().Click("clikerIcon"));
  EXPECT_EQ(Count("taps"), 1);
  EXPECT_EQ(Count("collections"), 0);
  EXPECT_TRUE(Shown("_takeRewardUI"));
  EXPECT_GT(Coins(), coins);

  // Nor does the bot reach for the covered bar (its press would land on the tap button).
  std::unique_ptr<sim::BotHabit> habit = sim::MakeProductionHabit();
  sim::BotContext bot{w.world, w.ui(), *w.Game(), 1.0, 0.0};
  habit->OnNewLocation(bot);
  EXPECT_FALSE(habit->Play(bot));
  EXPECT_EQ(Count("taps"), 1);
  EXPECT_EQ(Count("collections"), 0);
}

// ---- the level skip ------------------------------------------------------------------------

struct SkipCase {
  int lineLevel;
  int target;
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.lineLevel << " -> " << c.target; }

class SkipTarget : public Production, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTarget, IsTheNextRoundTenAboveTheLine) {
  const SkipCase& c = GetParam();
  ASSERT_TRUE(Start(c.lineLevel));
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  EXPECT_TRUE(Shown("_levelSkipUI"));
  EXPECT_EQ(Bar()->NewLevel(), c.target);
  EXPECT_NE(w.ui().TextOf("ProductionBarFishpond/_levelSkipUI/LevelSkipText").find(std::to_string(c.target)),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, SkipTarget,
                         ::testing::Values(SkipCase{3, 10}, SkipCase{5, 10}, SkipCase{6, 20}, SkipCase{10, 20},
                                           SkipCase{15, 20}, SkipCase{16, 30}));

TEST_F(Production, TheOfferClosesAfterItsTimeAndTheNextOneIsScheduled) {
  ASSERT_TRUE(Start(6));
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  w.Run(14.0);
  EXPECT_TRUE(Shown("_levelSkipUI"));
  w.Run(1.5);
  EXPECT_FALSE(Shown("_levelSkipUI"));
  EXPECT_EQ(Line()->currentLevel, 6);
  bool offered = false;
  for (int second = 0; second < 51 && !offered; ++second) {
    w.Run(1.0);
    offered = Shown("_levelSkipUI");
  }
  EXPECT_TRUE(offered) << "the next offer comes within 20..50 s";
}

TEST_F(Production, NoOfferWhenTheSkipWouldPassTheGroupsMaximum) {
  ASSERT_TRUE(Start(6, /*groupMax=*/15, /*endless=*/false));
  EXPECT_FALSE(Bars()->StartShowSkipLevel(15.0f)) << "6 -> 20 does not fit a group of 15";
  EXPECT_FALSE(Shown("_levelSkipUI"));
}

TEST_F(Production, NoOfferWithoutAVideoOrATicket) {
  ASSERT_TRUE(Start(6));
  seams->loaded = false;
  EXPECT_FALSE(Bars()->StartShowSkipLevel(15.0f));
  w.Wallet()->UpdateNoAdTickets(1);
  EXPECT_TRUE(Bars()->StartShowSkipLevel(15.0f)) << "a ticket pays without a video";
}

TEST_F(Production, ATicketGrantsTheSkipAtOnceWithoutVideoTaskOrEvent) {
  ASSERT_TRUE(Start(6));
  w.Wallet()->UpdateNoAdTickets(1);
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  ASSERT_TRUE(Press("_levelSkipUI"));
  EXPECT_EQ(Line()->currentLevel, 20);
  EXPECT_EQ(w.Wallet()->noAdTicketsCount(), 0);
  EXPECT_EQ(seams->shows, 0);
  EXPECT_EQ(seams->adTasks, 0);
  EXPECT_TRUE(seams->events.empty());
  EXPECT_FALSE(w.Game()->isAdWatching);
  EXPECT_EQ(Count("levelSkips"), 1);
  EXPECT_FALSE(Shown("_levelSkipUI"));
}

TEST_F(Production, AWatchedVideoPaysWhatTheOfferSaidWhenItWasTaken) {
  ASSERT_TRUE(Start(6));
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  ASSERT_TRUE(Press("_levelSkipUI"));
  EXPECT_FALSE(Shown("_levelSkipUI")) << "taking the offer closes it at once";
  ASSERT_EQ(seams->shows, 1);
  EXPECT_TRUE(w.Game()->isAdWatching);

  // A long video: the line gains levels and a new offer (now 9 -> 20) shows meanwhile.
  Line()->UpdateLevel(false, false, 3);
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  seams->Finish(true);
  EXPECT_EQ(Line()->currentLevel, 9 + 14) << "the 14 levels taken at 6, on top of what was bought";
  EXPECT_FALSE(w.Game()->isAdWatching);
  EXPECT_EQ(seams->adTasks, 1);
  EXPECT_EQ(seams->events, std::vector<std::string>{"ad_levelup1"});
  EXPECT_EQ(Count("levelSkips"), 1);
}

TEST_F(Production, ACancelledVideoGrantsNothing) {
  ASSERT_TRUE(Start(6));
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  ASSERT_TRUE(Press("_levelSkipUI"));
  seams->Finish(false);
  EXPECT_EQ(Line()->currentLevel, 6);
  EXPECT_FALSE(w.Game()->isAdWatching);
  EXPECT_EQ(seams->adTasks, 0);
  EXPECT_EQ(Count("levelSkips"), 0);
}

// The video went away between showing the offer and the press: nothing plays, nothing is
// paid, and other ads are not held back for a video that never comes.
TEST_F(Production, AnOfferTakenAfterItsVideoUnloadedLeavesNoAdWatching) {
  ASSERT_TRUE(Start(6));
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  seams->loaded = false;
  ASSERT_TRUE(Press("_levelSkipUI"));
  EXPECT_EQ(seams->shows, 0);
  EXPECT_FALSE(w.Game()->isAdWatching);
  EXPECT_EQ(Line()->currentLevel, 6);
  EXPECT_FALSE(Shown("_levelSkipUI"));
}

TEST_F(Production, AnOfferTheLineHasReachedMeanwhileIsDropped) {
  ASSERT_TRUE(Start(6));
  ASSERT_TRUE(Bars()->StartShowSkipLevel(15.0f));
  Line()->UpdateLevel(false, false, 14);  // bought up to 20 while the offer showed
  ASSERT_TRUE(Press("_levelSkipUI"));
  EXPECT_EQ(seams->shows, 0) << "no video for nothing";
  EXPECT_EQ(Line()->currentLevel, 20);
  EXPECT_FALSE(w.Game()->isAdWatching);
  EXPECT_EQ(Count("levelSkips"), 0);
}

// The schedule asks only groups that have a bar: an automatic line with levels is never the
// pick, and while no hand-collected group has a level the schedule keeps waiting.
TEST_F(Production, TheScheduleOffersOnlyOnBarsAndWaitsWhileThereAreNone) {
  json humans = test::Line("hum", LevelItemType::Humans, {100});
  w.store->SetInt("t.hum.level", 8);
  ASSERT_TRUE(Start(0, 100, true, json::array({humans}),
                    {{"humansHandlers", {"hum"}}, {"generationsHandlers", {"hum_g0"}}}));
  EXPECT_FALSE(Bars()->StartShowSkipLevel(15.0f));
  w.Run(120.0);
  EXPECT_EQ(Bars()->BarCount(), 0u);
  EXPECT_EQ(w.Get<game::GroupController>("hum")->currentLevel, 8) << "the automatic line was never offered";

  BuyLevel();
  bool offered = false;
  for (int second = 0; second < 60 && !offered; ++second) {
    w.Run(1.0);
    offered = Shown("_levelSkipUI");
  }
  EXPECT_TRUE(offered) << "once the hand line has a bar, an offer comes within 50 s";
}

}  // namespace

// ---- the bot -------------------------------------------------------------------------------

namespace {

TEST_F(Production, TheBotHabitCollectsFullBarsAndBuysAutomaticCollection) {
  ASSERT_TRUE(Start(1));
  std::unique_ptr<sim::BotHabit> habit = sim::MakeProductionHabit();
  sim::BotContext bot{w.world, w.ui(), *w.Game(), 0.0, 0.0};
  habit->OnNewLocation(bot);
  bot.time = 1.0;
  EXPECT_FALSE(habit->Play(bot)) << "nothing to collect while the bar fills";

  w.Run(kSpeed);
  const double coins = Coins();
  bot.time = 2.0;
  ASSERT_TRUE(habit->Play(bot));
  EXPECT_DOUBLE_EQ(Coins(), coins + Group()->GetCurrentCurrencyTake());
  EXPECT_EQ(Count("collections"), 1);

  w.Game()->UpdateDiamonds(20);
  w.Frame();
  bot.time = 61.0;
  EXPECT_TRUE(habit->Play(bot)) << "opens the big rows";
  // The list is wheeled down to the second list's tabs and then to the row, a look at a time.
  for (int look = 0; look < 80 && !Group()->autoAutoCollect; ++look) {
    w.Frame();
    bot.time += 0.05;
    habit->Play(bot);
  }
  EXPECT_TRUE(Group()->autoAutoCollect) << "the big row's button was reached and pressed";
}

}  // namespace
