// The chests and the boat: waiting (also across a restart), placing, opening, the plain and the
// video claim, the events, timing out, the price bands and the diamond upgrades.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/event_handler.h"
#include "game/core/player_data.h"
#include "game/features/treasure/treasure_controller.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/random_rewards/rewards_world.h"

namespace {

using game::SpecialRewardController;
using game::TimeManager;
using test::RewardsWorld;

// Looks the controller up by the object name "Chest", the same name that starts its saved keys,
// such as "Chestchest_delay1".
SpecialRewardController* Chest(RewardsWorld& w) { return w.Get<SpecialRewardController>("Chest"); }
SpecialRewardController* Boat(RewardsWorld& w) { return w.Get<SpecialRewardController>("Boat"); }
// Reads the balance through the global player data, not through a world passed in, so it belongs
// to whichever world is alive at the time.
double Coins() { return game::PlayerData::Instance()->GetCurrentCoins(); }
// Popup 10 serves both the chests and the boat, so this can't tell whose popup is up; IsPopupOpen
// on a controller does.
bool PopupShown() { return game::UIPanelsController::Instance()->IsPopupShown(10); }

// Opens the treasure that is out and waits for its popup.
void Open(RewardsWorld& w, SpecialRewardController* treasure) {
  // The treasure must already be out: for one that has gone this call does nothing, and no popup
  // follows.
  treasure->OpenRewardedChest();
  // The popup only appears after the opening time, and the extra 0.1 s puts the check clearly
  // behind that moment.
  w.Run(SpecialRewardController::kOpenTime + 0.1);
}

// Every event of the hub the treasures raise, in order.
struct HeardEvents {
  std::vector<std::string> heard;
  // The callbacks keep a pointer to this object, so it must stay where it was built and outlive
  // the last event raised. The tests create it right before a claim, so the list holds that
  // claim's events and nothing from the wait or the opening.
  explicit HeardEvents(engine::World& world) {
    game::EventHandler& events = game::EventHandler::Of(world);
    events.onGoldenChestReward.Subscribe([this] { heard.push_back("golden"); });
    events.onSilverChestReward.Subscribe([this] { heard.push_back("silver"); });
    events.onGoldenChestCompletelyReward.Subscribe([this] { heard.push_back("golden completely"); });
    events.onSilverChestCompletelyReward.Subscribe([this] { heard.push_back("silver completely"); });
    events.onBoatReward.Subscribe([this] { heard.push_back("boat"); });
  }
};

// ---- the main road ---------------------------------------------------------------------------

TEST(Treasure, AChestWaitsIsPlacedOpensAndPaysItsPlainClaim) {
  RewardsWorld w;
  ASSERT_TRUE(w.Load());
  // Prices scale with the income rate, so some income is needed for a price above zero.
  w.Game()->UpdateCoinsPerSeccond(100.0);
  SpecialRewardController* chest = Chest(w);
  // The chest's wait is 300 s here: 299 s must not be enough, and the next 1.1 s carry the clock
  // to 300.1.
  w.Run(299.0);
  EXPECT_FALSE(chest->IsChestOut());
  w.Run(1.1);
  ASSERT_TRUE(chest->IsChestOut());
  EXPECT_TRUE(w.Object("ChestHolder")->ActiveSelf());
  engine::SceneObject* button = w.Object("ChestButton");
  ASSERT_NE(button, nullptr) << "the screen button follows the chest";
  ASSERT_FALSE(w.features->cameraTargets.empty()) << "the camera flies to a new treasure";
  // The flag kept with a camera target tells the two flights apart: false for showing a new
  // treasure, true for the closer one at the opening.
  EXPECT_FALSE(w.features->cameraTargets.back().second);

  w.Run(0.1);
  ASSERT_TRUE(w.ui().Click("Labels/ChestButton"));
  EXPECT_TRUE(w.features->cameraTargets.back().second) << "opening flies in closer";
  EXPECT_FALSE(button->ActiveInHierarchy()) << "the button goes when the chest opens";
  EXPECT_FALSE(PopupShown()) << "the chest opens first";
  w.Run(SpecialRewardController::kOpenTime + 0.1);
  ASSERT_TRUE(PopupShown());
  EXPECT_GT(chest->CurrentPrice(), 0.0);
  EXPECT_FALSE(w.Get<engine::Label>("popupReward")->Text().empty());

  HeardEvents events(w.world);
  // Price and balance are both read before the click, so the difference afterwards is the claim's
  // payment alone.
  const double price = chest->CurrentPrice();
  const double before = Coins();
  ASSERT_TRUE(w.ui().Click("TreasurePopup/Claim"));
  // Subtracting two balances can lose the last digits of a double, so the tolerance is relative to
  // the price.
  EXPECT_NEAR(Coins() - before, price, price * 1e-9);
  // Type 1 is the golden chest. Comparing the whole list also proves that a plain claim raises no
  // "completely" event.
  EXPECT_EQ(events.heard, std::vector<std::string>{chest->CurrentType() == 1 ? "golden" : "silver"});
  EXPECT_EQ(w.Count("chestsOpened"), 1);
  EXPECT_FALSE(chest->IsChestOut());
  EXPECT_FALSE(w.Object("ChestHolder")->ActiveSelf());
  EXPECT_NEAR(chest->WaitLeft(), 300.0, 0.05) << "a new wait begins";
  const double afterClaim = Coins();
  // The claim above has already put the chest away, so a second one must find nothing to pay.
  chest->CollectReward();
  EXPECT_EQ(Coins(), afterClaim) << "a claim pays once";
}

TEST(Treasure, TheVideoClaimPaysItsMultipleAndRaisesThePlainAndTheCompleteEvent) {
  // 0 and 1 are compared with CurrentType; -1 is no variant but picks the boat's controller
  // instead.
  for (int wanted : {0, 1, -1}) {  // silver, golden, the boat
    // A fixed seed makes the draws from the default generator repeat, so the search for a variant
    // below goes the same way on each run.
    engine::Random::Default().Seed(5);
    RewardsWorld w;
    // Equal lower and upper delays pin the wait to exactly 10 s. The first of the two settings is
    // the chest's, the second the boat's.
    ASSERT_TRUE(w.Load(1, "{}", R"({"_delay": 10, "_maxDelay": 10})", R"({"_delay": 10, "_maxDelay": 10})"));
    w.Game()->UpdateCoinsPerSeccond(100.0);
    SpecialRewardController* treasure = wanted < 0 ? Boat(w) : Chest(w);
    SpecialRewardController* other = wanted < 0 ? Chest(w) : Boat(w);
    // Both controllers use the same popup, so the one not under test is kept out of the way.
    other->SetEnabled(false);
    // Draw treasures until the wanted variant is out.
    for (int i = 0; i < 40; ++i) {
      // The limit of 20 s leaves room for the 10-s wait even when a cancelled treasure has only
      // just gone.
      ASSERT_TRUE(w.RunUntil([&] { return treasure->IsChestOut(); }, 20.0));
      if (wanted < 0 || treasure->CurrentType() == wanted) break;
      treasure->CancelReward();
      w.Run(SpecialRewardController::kOpenTime + 0.1);
    }
    Open(w, treasure);
    ASSERT_TRUE(treasure->IsPopupOpen());
    HeardEvents events(w.world);
    const double price = treasure->CurrentPrice();
    const double before = Coins();
    ASSERT_TRUE(w.ui().Click("TreasurePopup/ClaimVideo"));
    // The flag must be up while the video runs and down again once it completes, so both sides of
    // the call are checked.
    EXPECT_TRUE(w.Game()->isAdWatching);
    w.features->CompleteAd();
    EXPECT_FALSE(w.Game()->isAdWatching);
    // The video pays three times the price in total, not three on top of it: a price of 1200 adds
    // 3600.
    EXPECT_NEAR(Coins() - before, price * 3, price * 1e-9);
    // The boat has a single event for both kinds of claim. A chest raises its plain event first
    // and the "completely" one after it, and the comparison checks that order.
    const std::vector<std::string> expected =
        wanted < 0 ? std::vector<std::string>{"boat"}
                   : std::vector<std::string>{wanted == 1 ? "golden" : "silver", wanted == 1 ? "golden completely" : "silver completely"};
    EXPECT_EQ(events.heard, expected) << "variant " << wanted;
    EXPECT_EQ(w.features->adTasks, 1);
    EXPECT_EQ(w.features->designEvents, std::vector<std::string>{wanted < 0 ? "ad_boat1" : "ad_chest1"});
    EXPECT_EQ(w.Count(wanted < 0 ? "boatsOpened" : "chestsOpened"), 1);
    EXPECT_FALSE(PopupShown() && treasure->IsPopupOpen());
  }
}

// Both cases end without a reward: one video starts and is closed, the other never starts. The
// treasure must come out of either as if the video button had not been pressed.
TEST(Treasure, AVideoClosedEarlyOrNotThereKeepsThePopupAndItsPlainClaim) {
  const struct {
    const char* name;
    bool loaded;
  } cases[] = {{"closed early", true}, {"no video loaded", false}};
  for (const auto& c : cases) {
    RewardsWorld w;
    ASSERT_TRUE(w.Load(1, "{}", R"({"_delay": 10, "_maxDelay": 10})"));
    w.Game()->UpdateCoinsPerSeccond(100.0);
    SpecialRewardController* chest = Chest(w);
    ASSERT_TRUE(w.RunUntil([&] { return chest->IsChestOut(); }, 11.0));
    Open(w, chest);
    w.features->rewardedLoaded = c.loaded;
    HeardEvents events(w.world);
    const double before = Coins();
    chest->MultilipeRewardByAd(3);
    // Only a loaded video can be closed. Without one, the request itself has to leave isAdWatching
    // down, as nothing else will clear it.
    if (c.loaded) w.features->CloseAd();
    EXPECT_FALSE(w.Game()->isAdWatching) << c.name;
    EXPECT_TRUE(chest->IsPopupOpen()) << c.name;
    EXPECT_TRUE(PopupShown()) << c.name;
    EXPECT_TRUE(chest->IsChestOut()) << c.name << ": not forfeited";
    EXPECT_TRUE(events.heard.empty()) << c.name;
    EXPECT_EQ(w.features->adTasks, 0) << c.name;

    const double price = chest->CurrentPrice();
    chest->CollectReward();
    // The balance was taken before the failed video, so a difference of exactly one price also
    // proves that the video paid nothing.
    EXPECT_DOUBLE_EQ(Coins() - before, price) << c.name << ": the plain claim still pays";
    EXPECT_EQ(events.heard.size(), 1u) << c.name;
  }
}

// The two minutes count only for a treasure nobody has opened. The test lets the first chest run
// out and then leaves the second one's popup standing far beyond that limit.
TEST(Treasure, AnUnopenedTreasureGoesAfterTwoMinutesButAnOpenedOneWaitsForThePlayer) {
  RewardsWorld w;
  ASSERT_TRUE(w.Load(1, "{}", R"({"_delay": 10, "_maxDelay": 10})"));
  SpecialRewardController* chest = Chest(w);
  ASSERT_TRUE(w.RunUntil([&] { return chest->IsChestOut(); }, 11.0));
  // 119.5 s is just inside the limit of 120 s; the 0.6 s that follow bring it to 120.1 and the
  // chest is gone.
  w.Run(119.5);
  EXPECT_TRUE(chest->IsChestOut());
  w.Run(0.6);
  EXPECT_FALSE(chest->IsChestOut());
  chest->OpenRewardedChest();
  w.Run(3.0);
  EXPECT_FALSE(PopupShown()) << "a treasure that went can't be opened";
  EXPECT_FALSE(w.Object("ChestHolder")->ActiveSelf()) << "hidden once it has sunk away";
  // The new wait starts after the sinking, not at the timeout: 0.1 s past the limit plus the 3 s
  // run, less 2 s of sinking, makes 1.1 s, so about 8.9 of the 10 s are left.
  EXPECT_NEAR(chest->WaitLeft(), 10.0 - 1.1, 0.1) << "a new wait began once it had sunk away";

  ASSERT_TRUE(w.RunUntil([&] { return chest->IsChestOut(); }, 11.0));
  Open(w, chest);
  w.Run(300.0);
  EXPECT_TRUE(PopupShown()) << "the player's popup stays";
  EXPECT_TRUE(chest->IsPopupOpen());
}

// ---- waiting across restarts -------------------------------------------------------------------

TEST(Treasure, ARestartContinuesTheWaitAndEachControllerKeepsItsOwnStart) {
  // The store outlives the first world and is handed to the second, which is how the test plays a
  // restart. The inner scope ends the first world before the second is built.
  auto save = std::shared_ptr<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  std::chrono::system_clock::time_point device;
  {
    RewardsWorld w(save);
    ASSERT_TRUE(w.Load());
    // The chest comes after 300 s and is claimed; the boat's 500-s wait goes on meanwhile.
    ASSERT_TRUE(w.RunUntil([&] { return Chest(w)->IsChestOut(); }, 301.0, 0.1));
    Open(w, Chest(w));
    Chest(w)->CollectReward();
    w.Run(100.0, 0.1);
    // The second world starts from this clock reading, so no time passes between the two runs.
    device = w.device;
  }
  EXPECT_TRUE(save->HasKey("ChestlastChestTime1"));
  EXPECT_TRUE(save->HasKey("BoatlastChestTime1"));
  EXPECT_EQ(save->GetInt("Chestchest_delay1"), 300);
  RewardsWorld again(save, device);
  ASSERT_TRUE(again.Load());
  // 300 s less the 100 s run after the claim leaves 200.
  EXPECT_NEAR(Chest(again)->WaitLeft(), 200.0, 1.0) << "the chest's wait began at its claim";
  // The boat has been waiting since the first load: 300 s for the chest, about 2.2 s of opening
  // and the 100 s run make 402.2, which leaves 97.8 of its 500 s.
  EXPECT_NEAR(Boat(again)->WaitLeft(), 500.0 - 402.2, 1.0) << "the boat's began at the start";
}

TEST(Treasure, AnUnreadableOrFutureWaitStartBeginsANewWait) {
  const struct {
    const char* name;
    const char* savedText;  // null: a start a day ahead of the clock
  } cases[] = {{"a local culture's form", "12/25/2026 01:00:00 AM"}, {"a day ahead (clock set back)", nullptr}};
  for (const auto& c : cases) {
    RewardsWorld w;
    w.save->SetInt("Chestchest_delay1", 300);
    if (c.savedText)
      w.save->SetString("ChestlastChestTime1", c.savedText);
    else
      TimeManager::WriteSavedTime(*w.save, "ChestlastChestTime1", w.device + std::chrono::hours(24));
    // The capture has to exist before the load, because the saved start is read and complained
    // about there.
    engine::LogCapture log;
    ASSERT_TRUE(w.Load());
    if (c.savedText) EXPECT_TRUE(log.Contains("ChestlastChestTime1")) << c.name;
    // Taken at face value, a start a day ahead would leave 86400 + 300 = 86700 s to wait.
    EXPECT_NEAR(Chest(w)->WaitLeft(), 300.0, 0.1) << c.name << ": never longer than the waiting time";
    // The unreadable text must also have been replaced by a time that parses, or the next start
    // would trip over it again.
    EXPECT_TRUE(TimeManager::ParseUtc(w.save->GetString("ChestlastChestTime1")) || !c.savedText) << c.name;
  }
}

// ---- prices --------------------------------------------------------------------------------

// Every variant pays from its own band (a third chest without one pays like silver, the boat
// from its authored band), times the level factor.
TEST(Treasure, EveryVariantPaysFromItsBandTimesTheLevelFactor) {
  // Levels 0 and 1 share the factor 0.75, so the first upgrade doesn't change the price.
  const struct {
    int level;
    double factor;
  } levels[] = {{0, 0.75}, {1, 0.75}, {10, 3.0}};
  for (const auto& level : levels) {
    engine::Random::Default().Seed(17);
    RewardsWorld w;
    // The levels go into the store before the load, so the controllers start with them and no
    // diamonds are spent.
    w.save->SetInt("Chestchest1", level.level);
    w.save->SetInt("Boatchest1", level.level);
    ASSERT_TRUE(w.Load(1, "{}",
                       R"({"_delay": 5, "_maxDelay": 5, "_coinsMultilipe": 10, "_treasureVariants": [
                             {"mainObject": "silver"}, {"mainObject": "golden"}, {"mainObject": "bronze"}]})",
                       R"({"_delay": 5, "_maxDelay": 5, "_coinsMultilipe": 10})"));
    w.Game()->UpdateCoinsPerSeccond(100.0);
    w.Run(120.0, 0.1);  // the income rate settles
    const struct {
      SpecialRewardController* treasure;
      int variant;
      double low, high;
    } bands[] = {{Chest(w), 0, 1.0, 1.3}, {Chest(w), 1, 1.3, 1.75}, {Chest(w), 2, 1.0, 1.3}, {Boat(w), 0, 1.5, 2.0}};
    for (const auto& band : bands) {
      SpecialRewardController* other = band.treasure == Chest(w) ? Boat(w) : Chest(w);
      int seen = 0;
      // The variant is drawn at random, so up to 60 appearances are allowed for three samples of
      // the wanted one.
      for (int i = 0; i < 60 && seen < 3; ++i) {
        ASSERT_TRUE(w.RunUntil([&] { return band.treasure->IsChestOut(); }, 6.0, 0.1));
        // Both controllers run in this test, so the other treasure is sent off before it can get
        // in the way of the shared popup.
        if (other->IsChestOut()) other->CancelReward();
        if (band.treasure->CurrentType() != band.variant) {
          band.treasure->CancelReward();
          w.Run(2.1, 0.1);
          continue;
        }
        const double rate = w.Game()->GetProductionCoinsPerSecond(false);
        Open(w, band.treasure);
        // Undoes the price formula to get back to the band: at a rate of 100 and level 10, a price
        // of 3300 gives 3300 / 100 / 10 / 3 = 1.1, inside silver's 1.0 to 1.3.
        const double seconds = band.treasure->CurrentPrice() / rate / 10.0 / level.factor;
        // The rate is sampled before the opening, so 1% of slack covers a small drift until the
        // price is set.
        EXPECT_GE(seconds, band.low * 0.99) << "level " << level.level << " variant " << band.variant;
        EXPECT_LE(seconds, band.high * 1.01) << "level " << level.level << " variant " << band.variant;
        band.treasure->CollectReward();
        ++seen;
      }
      EXPECT_EQ(seen, 3) << "variant " << band.variant << " came out";
    }
  }
}

// ---- upgrades --------------------------------------------------------------------------------

TEST(Treasure, UpgradesCostDiamondsUpToLevelTenAndTheOpenRowFollowsTheWallet) {
  RewardsWorld w;
  ASSERT_TRUE(w.Load());
  SpecialRewardController* chest = Chest(w);
  game::GameController* game = w.Game();
  game::UIPanelsController::Instance()->ChangeWindow(14);
  w.Run(0.1);
  auto* buy = w.Get<engine::Button>("ChestBuy");
  EXPECT_FALSE(buy->IsInteractable()) << "no diamonds";
  EXPECT_EQ(w.Get<engine::Label>("chestPrice")->Text(), "5");
  EXPECT_EQ(w.Get<engine::Label>("chestLevel")->Text(), "0 / 10");
  // Calls the upgrade directly, past the disabled button, so the refusal has to come from the
  // controller itself.
  chest->UpdateLevel();
  EXPECT_EQ(chest->Level(), 0) << "refused without diamonds";

  game->UpdateDiamonds(5);
  w.Run(0.1);
  EXPECT_TRUE(buy->IsInteractable()) << "the open row follows the wallet";
  // The badge may lag behind the wallet: if it isn't up yet, the right-hand side runs another 1.1
  // s and looks again.
  EXPECT_TRUE(w.Object("TreasureBadge")->ActiveSelf() || (w.Run(1.1), w.Object("TreasureBadge")->ActiveSelf()));
  ASSERT_TRUE(w.ui().Click("UpgradeWindow/ChestBuy"));
  EXPECT_EQ(chest->Level(), 1);
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), 0);
  EXPECT_EQ(w.save->GetInt("Chestchest1"), 1);
  // The price rises by 5 with each level: 5 at level 0, 10 at level 1, and 50 for the last step
  // from 9 to 10.
  EXPECT_EQ(w.Get<engine::Label>("chestPrice")->Text(), "10");
  EXPECT_FALSE(buy->IsInteractable());
  EXPECT_EQ(w.Count("treasureUpgrades"), 1);
  EXPECT_EQ(Boat(w)->Level(), 0) << "each treasure has its own level";

  // The nine prices from level 1 to 10 add up to 270, and 100 more stay over. That would cover
  // another step, so the refusal at the top comes from the level cap and not from an empty wallet.
  game->UpdateDiamonds(10 + 15 + 20 + 25 + 30 + 35 + 40 + 45 + 50 + 100);
  // Nine of the twelve calls raise the level; the last three must change nothing.
  for (int i = 0; i < 12; ++i) chest->UpdateLevel();
  EXPECT_EQ(chest->Level(), 10);
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), 100) << "nothing is taken past the top level";
  w.Run(0.1);
  EXPECT_EQ(w.Get<engine::Label>("chestPrice")->Text(), "MAX");
  EXPECT_FALSE(buy->IsInteractable());
}

}  // namespace
