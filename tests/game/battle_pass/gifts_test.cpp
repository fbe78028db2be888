// The season's gifts in a small world of their own: what is placed for the time away (and what
// the notice says), the spawner, collecting, the exchange for battle pass points, the boat and
// chest counts, and a location without spawn points.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"
#include "engine/ui/label.h"
#include "game/app/register_all.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/features/battle_pass/battle_pass_controller.h"
#include "game/features/clock/time_manager.h"
#include "game/features/hidden_objects/hiden_object_clickable.h"
#include "game/features/hidden_objects/hiden_object_controller.h"
#include "tests/support/forwarding_store.h"

namespace {

using game::HidenObjectController;
using game::TimeManager;
using namespace std::chrono_literals;

constexpr double kFrame = 1.0 / 60.0;

// The world owns its services through unique_ptr, so it is handed this wrapper while the fixture
// keeps the shared store itself. What the game writes can then be read through `save`, and the
// data can outlive the world.
class Store : public support::ForwardingStore {
  using ForwardingStore::ForwardingStore;
};

// One kind placed on the island ("PlainGift": spawnRate, maxCount and needed as given), two
// counted kinds (3 boat, 4 chest, as in the game: kinds 1 and 2 are placed kinds without
// templates here), `points` spawn points and a battle pass with one free step.
struct GiftsWorld {
  engine::World world;
  std::shared_ptr<engine::PreferenceStore> save;
  // The wall clock the world reads. It starts at a fixed moment and moves only in Run, so the time
  // away never depends on the real date.
  TimeManager::TimePoint device = TimeManager::TimePoint(std::chrono::seconds(1798164000));
  engine::ComponentRegistry* registry = nullptr;

  // Passing a store lets a second world read what an earlier one saved, which is how a restart is
  // played; null gives a fresh, empty store in memory.
  explicit GiftsWorld(std::shared_ptr<engine::PreferenceStore> shared = nullptr)
      : save(shared ? std::move(shared) : std::shared_ptr<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore())) {
    engine::Log::SetStandardErrorEnabled(false);
    world.SetService<engine::PreferenceStore>(std::make_unique<Store>(save));
    registry = world.SetService(std::make_unique<engine::ComponentRegistry>());
    game::RegisterAllComponents(*registry);
    world.SetService(std::make_unique<engine::TemplateLibrary>(std::string(ISLAND_SOURCE_DIR) + "/tests/fixtures/templates"));
    world.SetService(std::make_unique<engine::ObjectPool>(world));
    // The clock reads `device` through `this` on each call, so a GiftsWorld must stay where it was
    // built: a copy would still follow the first one's time.
    world.GetClock().SetWallClock([this] { return device; });
  }

  // Builds the scene text and loads it. Gifts are placed for the time away during this call, so
  // LeftAgo and any stored counts have to be written before it; afterwards they come too late.
  bool Load(int points, float spawnRate = 3600.0f, int maxCount = 2, int needed = 5) {
    std::string spawnPoints;
    // Each piece starts with its own comma because it follows the Gifts object in the array, so
    // zero points add nothing and the JSON stays valid.
    for (int i = 0; i < points; ++i)
      spawnPoints += fmt::format(R"(, {{"name": "Point{}", "position": [{}, 0, 0], "components": [{{"type": "HidenObjectSpawnPoint"}}]}})", i, i);
    // Doubled braces come out as single JSON braces; the plain ones take spawnRate, maxCount,
    // needed and the spawn points, in that order. The position in _hidenObjects is the kind's
    // number, so the two empty entries keep the boat at 3 and the chest at 4.
    const std::string text = fmt::format(R"({{"name": "gifts", "objects": [
      {{"id": "counter", "name": "Counter", "components": [{{"type": "UiTransform"}}, {{"type": "Label"}}]}},
      {{"id": "pass", "name": "Pass", "components": [{{"type": "BattlePassController",
        "_simpleBattlePassItems": [{{"rewardType": 0, "rewardCount": 5, "saveName": "d", "displayedText": "x"}}]}}]}},
      {{"id": "gifts", "name": "Gifts", "components": [{{"type": "HidenObjectController", "_objectsCounter": "counter",
        "_hidenObjects": [
          {{"spawnRate": {}, "maxCount": {}, "neededCollectedItems": {}, "rewardCoinsCount": 100, "_objectPrefab": "season/PlainGift"}},
          {{}}, {{}},
          {{"neededCollectedItems": 2, "rewardCoinsCount": 40}},
          {{"neededCollectedItems": 2, "rewardCoinsCount": 40}}]}}]}}{}]}})",
                                         spawnRate, maxCount, needed, spawnPoints);
    engine::SceneLoader loader(world, *registry, world.FindService<engine::TemplateLibrary>());
    const engine::LoadResult result = loader.LoadText(text, "gifts.json");
    // Adding a failure doesn't stop the loop, so a broken scene reports all its errors, and errors
    // fail the test even if the load itself counts as done.
    for (const std::string& error : result.errors) ADD_FAILURE() << error;
    if (!result) return false;
    // Callers read PlacedAtStart and the counter's text straight after Load, so the first frame is
    // run here.
    world.Step(kFrame);
    return true;
  }
  // Moves the device clock and the world together, frame by frame. Whole microseconds are added
  // (16666 a frame), so the device falls about 40 µs behind the world each second, far below what
  // these tests measure.
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) {
      device += std::chrono::microseconds(static_cast<int64_t>(kFrame * 1e6));
      world.Step(kFrame);
    }
  }
  // Writes the leave time straight into the store. A negative `ago` puts it ahead of the device
  // clock, as if the clock had been set back since.
  void LeftAgo(std::chrono::seconds ago) { TimeManager::WriteSavedTime(*save, "lastSession1", device - ago); }
  HidenObjectController* Gifts() { return world.FindFirst<HidenObjectController>(); }
  // Counts the gift objects really in the world, independently of the controller's own tally, so
  // the two can be held against each other.
  std::vector<game::HidenObjectClickable*> Placed() {
    std::vector<game::HidenObjectClickable*> all;
    world.FindAll(all);
    return all;
  }
  std::string CounterText() { return world.FindObject("Counter")->GetComponent<engine::Label>()->Text(); }
};

// ---- time away -------------------------------------------------------------------------------

TEST(GiftsAway, WhatIsPlacedAtStartIsWhatReallyFoundAPlaceWithinTheKindsLimit) {
  // The expected count is stored + awaySeconds / 3600 rounded down, cut to maxCount and then to
  // the points. Two stored and one hour away give 3. Ten years give 87600, which on top of
  // 2147483000 no longer fits a 32-bit int, and still 6 must come out.
  struct Case {
    const char* what;
    int64_t awaySeconds;  // < 0: never left (no leave time saved)
    int stored;           // on the map when the player left
    int points;
    int maxCount;
    int placed;
  } cases[] = {
      {"first start", -1, 0, 9, 2, 0},
      {"three hours at one an hour, at most two", 3 * 3600, 0, 9, 2, 2},
      {"under one spawnRate", 3599, 0, 9, 2, 0},
      {"those left on the map come back", 60, 2, 9, 3, 2},
      {"left on the map plus time away", 3600, 2, 9, 5, 3},
      {"ten years ahead", int64_t{3650} * 86400, 0, 9, 6, 6},
      {"ten years ahead and a huge stored count", int64_t{3650} * 86400, 2147483000, 9, 6, 6},
      {"the clock went back a day", -86400 * 2, 0, 9, 2, 0},
      {"more due than free points", 10 * 3600, 0, 3, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GiftsWorld w;
    // -1 matches neither this line nor the next, so the save holds no leave time at all, as on a
    // first start.
    if (c.awaySeconds >= 0) w.LeftAgo(std::chrono::seconds(c.awaySeconds));
    if (c.awaySeconds < -1) w.LeftAgo(std::chrono::seconds(c.awaySeconds));  // a leave time in the future
    if (c.stored) w.save->SetInt("event.christmas.tasksinstantiate01", c.stored);
    ASSERT_TRUE(w.Load(c.points, 3600.0f, c.maxCount));
    HidenObjectController* gifts = w.Gifts();
    // The start tally, the running count, the objects in the world and the label must agree; a
    // gift counted without finding a place would split them.
    EXPECT_EQ(gifts->PlacedAtStart(), c.placed);
    EXPECT_EQ(gifts->OnMap(0), c.placed);
    EXPECT_EQ(static_cast<int>(w.Placed().size()), c.placed);
    EXPECT_EQ(w.CounterText(), fmt::format("Collected objects on the map ({}/{})", c.placed, c.maxCount));
  }
}

TEST(GiftsAway, TheNoticeCountsOnlyWhatWasPlaced) {
  // Seven are due, five points are free: the notice says five.
  GiftsWorld w;
  // Ten hours at one an hour make ten, maxCount cuts them to seven, and the five points to five.
  // The saved count has to follow the last number, since a later start brings back as many as were
  // stored.
  w.LeftAgo(10h);
  ASSERT_TRUE(w.Load(5, 3600.0f, 7));
  EXPECT_EQ(w.Gifts()->PlacedAtStart(), 5);
  EXPECT_EQ(w.Gifts()->OnMap(0), 5);
  EXPECT_EQ(w.save->GetInt("event.christmas.tasksinstantiate01"), 5) << "what is saved is what is out";
}

// With no leave time nothing is placed at the start and the spawner waits a whole spawnRate: none
// at 29 s, one at 30.5 s, two at 60.5 s. Another 90 s would be due three more, and with four
// points it is maxCount that holds them back.
TEST(GiftsAway, AFirstStartPlacesTheFirstGiftAfterOneSpawnRate) {
  GiftsWorld w;
  ASSERT_TRUE(w.Load(4, 30.0f, 2));
  w.Run(29.0);
  EXPECT_EQ(w.Gifts()->OnMap(0), 0);
  w.Run(1.5);
  EXPECT_EQ(w.Gifts()->OnMap(0), 1);
  w.Run(30.0);
  EXPECT_EQ(w.Gifts()->OnMap(0), 2);
  w.Run(90.0);
  EXPECT_EQ(w.Gifts()->OnMap(0), 2) << "never more than maxCount";
}

TEST(GiftsAway, ALocationWithoutSpawnPointsRests) {
  GiftsWorld w;
  // Ten hours at one every 30 s would make 1200 gifts due, and the 120 s below add four more turns
  // of the spawner; none may be counted without a point to stand on.
  w.LeftAgo(10h);
  ASSERT_TRUE(w.Load(0, 30.0f, 3));
  w.Run(120.0);
  EXPECT_EQ(w.Gifts()->OnMap(0), 0);
  EXPECT_TRUE(w.Placed().empty());
  EXPECT_EQ(w.CounterText(), "Collected objects on the map (0/3)");
}

// ---- collecting and exchanging ---------------------------------------------------------------

TEST(GiftsCollect, TapsCountAndAnExchangeKeepsTheSurplus) {
  GiftsWorld w;
  w.LeftAgo(10h);
  ASSERT_TRUE(w.Load(9, 3600.0f, 7, 5));
  HidenObjectController* gifts = w.Gifts();
  std::vector<game::HidenObjectClickable*> placed = w.Placed();
  ASSERT_EQ(placed.size(), 7u);
  for (game::HidenObjectClickable* gift : placed) gift->TakeReward();
  // Done before another frame runs, while the pointer still stands for the gift just collected.
  placed.front()->TakeReward();  // a second tap on a collected gift counts nothing
  w.Run(0.1);
  EXPECT_EQ(gifts->Collected(0), 7);
  EXPECT_EQ(gifts->OnMap(0), 0);
  EXPECT_TRUE(w.Placed().empty()) << "collected gifts go back to the pool";
  EXPECT_EQ(game::EventCounters::Of(w.world).Get("hiddenCollected"), 7);
  EXPECT_EQ(w.save->GetInt("event.christmas.taskscollected0"), 7);

  // Seven collected less the five needed leaves two, and the kind's 100 points are paid once. The
  // second call finds two, below five, and must change neither number.
  gifts->CollectReward(0);
  EXPECT_EQ(gifts->Collected(0), 2);
  EXPECT_EQ(game::BattlePassController::Instance()->coinsCount(), 100);
  EXPECT_EQ(w.save->GetInt("event.christmas.coins"), 100);
  EXPECT_EQ(w.save->GetInt("event.christmas.taskscollected0"), 2);
  gifts->CollectReward(0);
  EXPECT_EQ(gifts->Collected(0), 2) << "two are not enough for an exchange";
  EXPECT_EQ(game::BattlePassController::Instance()->coinsCount(), 100);
}

TEST(GiftsCollect, TheBoatAndFullyOpenedChestsCountTheirKinds) {
  GiftsWorld w;
  ASSERT_TRUE(w.Load(3));
  game::EventHandler& events = game::EventHandler::Of(w.world);
  // The boat counts for kind 3; the golden and the silver chest both count for kind 4, which makes
  // its two.
  events.OnBoatRewardEvent();
  events.OnGoldenChestCompletelyRewardEvent();
  events.OnSilverChestCompletelyRewardEvent();
  events.OnSilverChestRewardEvent();  // a plain chest claim is not a fully opened chest
  HidenObjectController* gifts = w.Gifts();
  EXPECT_EQ(gifts->Collected(3), 1);
  EXPECT_EQ(gifts->Collected(4), 2);
  EXPECT_EQ(gifts->OnMap(4), 0) << "a kind that is never placed stays at none on the map";
  // Both kinds need two: kind 4 has them and kind 3, with one, does not, so a single ready kind is
  // enough.
  EXPECT_TRUE(gifts->AnyExchangeReady());
  gifts->CollectReward(4);
  EXPECT_EQ(game::BattlePassController::Instance()->coinsCount(), 40);
}

TEST(GiftsCollect, CountersAreSharedByLocationsAndSurviveARestart) {
  auto save = std::shared_ptr<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  {
    // The inner block ends the first world before the second starts; only `save` passes between
    // them. Three hours place two gifts (maxCount), and taking one leaves one on the map.
    GiftsWorld w(save);
    w.LeftAgo(3h);
    ASSERT_TRUE(w.Load(4, 3600.0f, 2));
    w.Placed().front()->TakeReward();
    w.world.NotifyFocus(false);
  }
  GiftsWorld again(save);
  // The new world's clock starts at the same fixed moment, so the leave time is set to exactly
  // now. Nothing is due for time away, and the one gift found can only come from the stored count.
  again.LeftAgo(0s);
  ASSERT_TRUE(again.Load(4, 3600.0f, 2));
  EXPECT_EQ(again.Gifts()->Collected(0), 1);
  EXPECT_EQ(again.Gifts()->OnMap(0), 1) << "the one left on the map is placed again";
}

TEST(GiftsCollect, TheDeveloperHookAddsPointsAtOnce) {
  GiftsWorld w;
  ASSERT_TRUE(w.Load(1));
  // Called through the HiddenObjects interface. The points go to the battle pass and the save
  // without any gift being collected or exchanged.
  game::HiddenObjects* seam = w.Gifts();
  seam->CollectRewardDeveloper(700);
  EXPECT_EQ(game::BattlePassController::Instance()->coinsCount(), 700);
  EXPECT_EQ(w.save->GetInt("event.christmas.coins"), 700);
}

}  // namespace
