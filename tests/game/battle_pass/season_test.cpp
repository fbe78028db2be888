// The season in location 1 as authored: claims on the free and the premium track (kept apart,
// kept across a restart), what each kind of reward pays, the claim's 1.5 s that take no second
// press, the random reward past the tracks, skins and music themes following the battle pass
// and the settings' choices, and a gift tapped on the island.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/player_data.h"
#include "game/features/battle_pass/battle_pass_controller.h"
#include "game/features/battle_pass/battle_pass_item_ui.h"
#include "game/features/clock/time_manager.h"
#include "game/features/hidden_objects/hiden_object_clickable.h"
#include "game/features/hidden_objects/hiden_object_controller.h"
#include "game/features/skins/skin_handler.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/support/temp_folder.h"

namespace {

using game::BattlePassController;
using game::BattlePassItem;
using game::RewardType;
using namespace std::chrono_literals;

constexpr double kFrame = 1.0 / 60.0;

// Location 1 on a save folder of its own, on a hand-moved device clock; Restart() quits and
// starts again on the same save, as a player closing and opening the game.
class Season : public ::testing::Test {
 protected:
  // An empty path would give the game no save folder and leave its store in memory, so nothing
  // would survive Restart().
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_FALSE(folder.Path().empty());
    Start();
  }

  // Also called by Restart() and by tests themselves. A failed ASSERT here leaves only this
  // function; the calling test goes on.
  void Start() {
    game::GameAppOptions options;
    options.saveDir = folder.Path();
    options.offline = true;  // no timed interstitial over the window
    app = std::make_unique<game::GameApp>(options);
    // Set before app->Start(), so that the start-up already reckons the time away with the
    // hand-moved clock.
    app->World().GetClock().SetWallClock([this] { return device; });
    ASSERT_TRUE(app->Start());
    // Run(kFrame) is exactly one frame, so the wait ends on the frame location 1 becomes active,
    // or after 600 frames (10 s) at the latest.
    for (int frame = 0; frame < 600 && app->Scenes().ActiveSceneName() != "location1"; ++frame) Run(kFrame);
    ASSERT_EQ(app->Scenes().ActiveSceneName(), "location1");
    Run(2.5);  // the black cover fades off the island
    ASSERT_NE(Pass(), nullptr);
  }
  // The old game must be gone before Start(): make_unique builds the new one before the assignment
  // frees the old, and without the reset two games would share the save folder. Everything taken
  // from the old app (the pass, its items, rows, the store) is dead afterwards and has to be
  // fetched again.
  void Restart() {
    app->Quit();
    app.reset();
    device += 10s;
    Start();
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) {
      // The device moves first, so the frame already sees the new time.
      device += std::chrono::microseconds(static_cast<int64_t>(kFrame * 1e6));
      app->Frame(kFrame);
    }
  }

  BattlePassController* Pass() { return BattlePassController::Instance(); }
  game::HidenObjectController* Gifts() { return game::HidenObjectController::Instance(); }
  // Adds to the points already there: 5000 and then 300 make 5300.
  void GivePoints(int32_t points) { static_cast<game::HiddenObjects*>(Gifts())->CollectRewardDeveloper(points); }
  int32_t Diamonds() { return game::PlayerData::Instance()->playerDiamonds(); }
  int32_t Tickets() { return game::PlayerData::Instance()->GetCurrentTickets(); }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app->World()); }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(app->World()).Get(kind); }
  // Presses the row's collect button and waits out the claim.
  void Claim(bool premium, int32_t index) {
    // The layout is brought up to date before the row is used, since points may just have changed
    // what the window shows.
    Ui().UpdateLayout();
    BattlePassItem* item = Pass()->Item(premium, index);
    ASSERT_NE(item, nullptr);
    game::BattlePassItemUI* row = item->battlePassItemUI.Get();
    ASSERT_NE(row, nullptr);
    // A row's states as these tests meet them: 1 not reached, 2 ready to claim, 3 collected. A row
    // in any other state than 2 ends the claim here, and the caller's own checks then fail.
    ASSERT_EQ(row->State(), 2) << "ready to claim";
    row->GetReward();
    // The reward is paid at the end of the claim, not on the press; 0.2 s more gets past that
    // moment.
    Run(BattlePassController::kClaimTime + 0.2);
  }
  // A missing object counts as not shown, so a name is only proven right by a check that also
  // finds it shown.
  bool Shown(const char* id) {
    engine::SceneObject* object = app->World().FindObject(id, true);
    return object && object->ActiveInHierarchy();
  }

  // Members are destroyed in reverse order: the app goes first, while the clock's `device` and the
  // save folder it uses still exist. Keep `app` last.
  test::TempFolder folder{"island-season"};
  game::TimeManager::TimePoint device = game::TimeManager::TimePoint(std::chrono::seconds(1798164000));
  std::unique_ptr<game::GameApp> app;
};

// ---- the two tracks ----------------------------------------------------------------------------

TEST_F(Season, TheTwoTracksAreAuthoredAsTheWindowShowsThem) {
  // The authored tracks hold one reward the same on both (20 diamonds, "diamonds"): the case the
  // track in the saved key is for.
  const BattlePassItem* premiumFirst = Pass()->Item(true, 0);
  const BattlePassItem* freeSixth = Pass()->Item(false, 5);
  ASSERT_NE(premiumFirst, nullptr);
  ASSERT_NE(freeSixth, nullptr);
  EXPECT_EQ(premiumFirst->saveName, freeSixth->saveName);
  EXPECT_EQ(premiumFirst->rewardCount, freeSixth->rewardCount);
  EXPECT_NE(premiumFirst->SaveKey(), freeSixth->SaveKey());
  // Ten steps of 500 points: index i is reached at (i + 1) * 500, so index 0 needs 500, index 5
  // needs 3000 and the last one 5000. The points given in the tests below come from this.
  EXPECT_EQ(Pass()->mainMaxProgress(), 10 * 500);
  // Other tests open window 10 and ask for popups 0, 21 and 22 by number, so these slots must hold
  // their panels.
  EXPECT_NE(game::UIPanelsController::Instance()->Windows()[10].panel.Get(), nullptr);
  for (int popup : {0, 18, 21, 22}) EXPECT_NE(game::UIPanelsController::Instance()->Popups()[popup].panel.Get(), nullptr) << popup;
}

TEST_F(Season, AClaimOnOneTrackLeavesTheOtherTracksSameRewardToClaim) {
  // Exactly what index 5 needs, (5 + 1) * 500, so premium 0 and free 5 are both ready at the same
  // time.
  GivePoints(3000);
  Run(0.2);
  const int32_t before = Diamonds();
  Claim(true, 0);  // premium step 1: 20 diamonds
  EXPECT_EQ(Diamonds() - before, 20);
  EXPECT_TRUE(Pass()->Item(true, 0)->isCollected);
  EXPECT_FALSE(Pass()->Item(false, 5)->isCollected) << "the free track's 20 diamonds are still to claim";
  EXPECT_EQ(Pass()->Item(false, 5)->battlePassItemUI.Get()->State(), 2);
  EXPECT_EQ(Count("battlePassClaims"), 1);

  Restart();
  EXPECT_TRUE(Pass()->Item(true, 0)->isCollected);
  EXPECT_EQ(Pass()->Item(true, 0)->battlePassItemUI.Get()->State(), 3);
  EXPECT_FALSE(Pass()->Item(false, 5)->isCollected);
  // Taken anew after the restart, so the difference below holds the second claim alone.
  const int32_t later = Diamonds();
  Claim(false, 5);
  EXPECT_EQ(Diamonds() - later, 20);
  EXPECT_EQ(Pass()->coinsCount(), 3000) << "points are kept across the restart";
}

TEST_F(Season, EachKindOfRewardPaysWhatItShows) {
  // The end of both tracks, so a case may pick any index on either of them.
  GivePoints(5000);
  Run(0.2);
  game::PlayerData& wallet = *game::PlayerData::Instance();
  struct Case {
    bool premium;
    int32_t index;
    RewardType type;
  } cases[] = {{false, 0, RewardType::diamonds}, {false, 2, RewardType::tickets}, {true, 1, RewardType::tickets},
               {false, 7, RewardType::noAdTickets}, {false, 1, RewardType::spins}, {false, 4, RewardType::timetravel}};
  for (const Case& c : cases) {
    const BattlePassItem& item = *Pass()->Item(c.premium, c.index);
    SCOPED_TRACE(item.SaveKey());
    ASSERT_EQ(item.rewardType, c.type);
    // Balances are read again for every case, so what earlier cases paid doesn't count towards
    // this one.
    const int32_t diamonds = wallet.playerDiamonds(), tickets = wallet.GetCurrentTickets();
    const double coins = wallet.GetCurrentCoins();
    const int64_t bundles = Count("shopBundles");
    Claim(c.premium, c.index);
    EXPECT_TRUE(item.isCollected);
    EXPECT_EQ(Count("shopBundles"), bundles + 1) << "handed to the reward panel";
    // Spins and no-ad tickets have no balance compared here; for them the collected mark and the
    // bundle count are the check.
    if (c.type == RewardType::diamonds) {
      EXPECT_EQ(wallet.playerDiamonds() - diamonds, item.rewardCount);
    } else if (c.type == RewardType::tickets) {
      EXPECT_EQ(wallet.GetCurrentTickets() - tickets, item.rewardCount) << "tickets are paid";
    } else if (c.type == RewardType::timetravel) {
      EXPECT_GE(wallet.GetCurrentCoins(), coins);
    }
  }
}

TEST_F(Season, TheClaimsSecondsTakeNoSecondPress) {
  GivePoints(500);
  Run(0.2);
  Ui().UpdateLayout();
  const int32_t before = Diamonds();
  BattlePassItem* item = Pass()->Item(false, 0);
  game::BattlePassItemUI* row = item->battlePassItemUI.Get();
  engine::SceneObject* collect = row->Object().Find("Collect");
  ASSERT_NE(collect, nullptr);
  row->GetReward();
  EXPECT_TRUE(game::UIPanelsController::Instance()->IsPopupShown(0)) << "the reward popup shows while it pays";
  // No frame has run since the press: the popup and the inert button must come from GetReward
  // itself, or a quick second tap would get through.
  EXPECT_FALSE(collect->GetComponent<engine::Button>()->IsInteractable()) << "the row is inert from the press on";
  Run(0.5);
  // Two ways round the inert button, half a second into the claim: the row's own handler and the
  // controller directly. Both must find the claim still running and do nothing.
  row->GetReward();
  Pass()->GetRewrad(item);
  // The claim runs from the first press, so with the 0.5 s before it this ends well past the
  // payment.
  Run(BattlePassController::kClaimTime);
  EXPECT_EQ(Diamonds() - before, item->rewardCount) << "paid once";
  EXPECT_EQ(Count("battlePassClaims"), 1);
  EXPECT_EQ(row->State(), 3);
  Run(0.5);
  EXPECT_FALSE(game::UIPanelsController::Instance()->IsPopupShown(0));
}

TEST_F(Season, ARewardNotReachedCantBeClaimed) {
  // One point short of the first step's 500.
  GivePoints(499);
  Run(0.2);
  const int32_t before = Diamonds();
  // Asks the controller directly, because Claim() would stop at the row's state; the refusal has
  // to come from the controller and not just from the button.
  Pass()->GetRewrad(Pass()->Item(false, 0));
  Run(BattlePassController::kClaimTime + 0.2);
  EXPECT_EQ(Diamonds(), before);
  EXPECT_FALSE(Pass()->Item(false, 0)->isCollected);
  EXPECT_EQ(Pass()->Item(false, 0)->battlePassItemUI.Get()->State(), 1);
}

TEST_F(Season, ANewLanguageRewritesTheWindowAtOnce) {
  GivePoints(120);
  Run(0.2);
  // No frame runs between this call and the checks, so the texts must be rewritten inside the
  // change of language itself.
  game::LocalizationManager::Of(app->World()).SetLanguage("German");
  const auto text = [this](const char* name) {
    engine::SceneObject* object = app->World().FindObject(name, true);
    // A missing object gives an empty text, which fails the comparison instead of crashing the
    // test.
    return object ? object->GetComponent<engine::Label>()->Text() : std::string();
  };
  EXPECT_EQ(text("PassPoints"), "120 Punkte");
  engine::SceneObject* title = Pass()->Item(false, 0)->battlePassItemUI.Get()->Object().Find("Title");
  EXPECT_EQ(title->GetComponent<engine::Label>()->Text(), "10 Diamanten");
  // The offer is rolled at random at the first start, so either form may come: minutes carry their
  // unit, everything else is the bare number.
  if (Pass()->RandomRewardType() == BattlePassController::TimeTravel)
    EXPECT_EQ(text("RandomAmount"), std::to_string(Pass()->RandomRewardCount()) + " Min.");
  else
    EXPECT_EQ(text("RandomAmount"), std::to_string(Pass()->RandomRewardCount()));
}

// ---- the random reward past the tracks ---------------------------------------------------------

TEST_F(Season, TheRandomRewardIsRolledOnceShownInItsUnitAndKeptAcrossARestart) {
  // This reference belongs to the running app and ends with the first Restart(); later lines ask
  // app->Prefs() again.
  engine::PreferenceStore& store = app->Prefs();
  const int32_t shown = Pass()->RandomRewardShowCount();
  ASSERT_EQ(shown, 1) << "offered at the first start";
  // A time-travel offer of 42 minutes, as a previous session left it.
  store.SetInt("randomreward.battlepass.type", 0);
  // 42 lies within the 15 to 60 checked further down, so it has to be kept; 100000 does not, and
  // has to be replaced.
  store.SetInt("randomreward.battlepass.count", 42);
  Restart();
  EXPECT_EQ(Pass()->RandomRewardType(), 0);
  EXPECT_EQ(Pass()->RandomRewardCount(), 42) << "not rolled again at the start";
  engine::SceneObject* amount = app->World().FindObject("RandomAmount", true);
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->GetComponent<engine::Label>()->Text(), "42 min") << "time travel pays minutes, so it shows minutes";
  Restart();
  EXPECT_EQ(Pass()->RandomRewardCount(), 42);

  // Out of the authored range (a changed table): rolled again within it, and saved.
  app->Prefs().SetInt("randomreward.battlepass.count", 100000);
  Restart();
  EXPECT_GE(Pass()->RandomRewardCount(), 15);
  EXPECT_LE(Pass()->RandomRewardCount(), 60);
  // The new roll must be in the store as well, or the next start would find the bad count and roll
  // yet again.
  EXPECT_EQ(app->Prefs().GetInt("randomreward.battlepass.count"), Pass()->RandomRewardCount());
}

TEST_F(Season, TheRandomRewardComesEveryStepPastTheTracksAndPaysOnce) {
  // The tracks end at 5000 and each random reward needs 300 more: the first 5300, the second 5600.
  GivePoints(5000);
  Run(0.2);
  EXPECT_FALSE(Pass()->RandomRewardReady()) << "the first needs 5300 points";
  GivePoints(300);
  Run(0.2);
  ASSERT_TRUE(Pass()->RandomRewardReady());
  const int64_t bundles = Count("shopBundles");
  // The claim button is pressed through the interface, so its window has to be open first.
  game::UIPanelsController::Instance()->ChangeWindow(10);
  Run(0.5);
  ASSERT_TRUE(Ui().Click("RandomClaim"));
  EXPECT_EQ(Count("shopBundles"), bundles + 1);
  EXPECT_EQ(Pass()->RandomRewardShowCount(), 2);
  EXPECT_EQ(Pass()->RandomRewardTarget(), 5600);
  EXPECT_FALSE(Pass()->RandomRewardReady());
  // With 5300 points and a target of 5600 a direct call must pay nothing; the offer has already
  // moved on.
  Pass()->GetRandomReward();
  EXPECT_EQ(Count("shopBundles"), bundles + 1) << "nothing more before 5600";
}

// ---- skins and music follow the battle pass -------------------------------------------------------

TEST_F(Season, SkinsFollowTheBattlePassAndTheDecorationChoice) {
  game::SeasonOptions* options = game::FindFeature<game::SeasonOptions>(app->World());
  // The settings' options and the battle pass are one object, so a claim and a choice act on the
  // same state.
  ASSERT_EQ(options, Pass());
  EXPECT_EQ(options->DecorationCount(), 3);
  EXPECT_FALSE(Shown("WinterDecorations"));
  EXPECT_FALSE(options->IsDecorationUnlocked(2));
  options->ChangeAvailbleSkins(2);
  EXPECT_FALSE(Shown("WinterDecorations")) << "a locked set changes nothing";

  GivePoints(2000);
  Run(0.2);
  // Index 3 needs the 2000 points given above. The claim puts the skin on by itself, without a
  // call to ChangeAvailbleSkins.
  Claim(false, 3);  // the winter island
  EXPECT_TRUE(Shown("WinterDecorations"));
  EXPECT_FALSE(Shown("FestiveDecorations"));
  EXPECT_TRUE(options->IsDecorationUnlocked(2));
  EXPECT_FALSE(options->IsDecorationUnlocked(3));
  // Choices count from 1 (plain, winter, festive) while the saved value counts from 0, so choice 2
  // is stored as 1.
  EXPECT_EQ(app->Prefs().GetInt("season.currentskin"), 1);
  // Only the claim counted; the earlier try at the locked set left the counter alone.
  EXPECT_EQ(Count("skinChanges"), 1);

  options->ChangeAvailbleSkins(1);  // the plain island
  EXPECT_FALSE(Shown("WinterDecorations"));
  Restart();
  EXPECT_FALSE(Shown("WinterDecorations")) << "the choice is kept";
  // `options` belonged to the game before the restart, so the feature is looked up again.
  game::FindFeature<game::SeasonOptions>(app->World())->ChangeAvailbleSkins(2);
  EXPECT_TRUE(Shown("WinterDecorations"));
  Restart();
  EXPECT_TRUE(Shown("WinterDecorations"));
}

TEST_F(Season, APreviewShowsAnUnclaimedSkinWithoutTheInterfaceAndLeavesNothingBehind) {
  // No points have been given, and index 5 would need 3000: a preview asks neither for the step
  // nor for the claim.
  Pass()->PreviewSkin(*Pass()->Item(true, 5));  // the festive island, not reached
  EXPECT_TRUE(Pass()->InPreview());
  EXPECT_TRUE(Shown("FestiveDecorations"));
  EXPECT_TRUE(game::UIPanelsController::Instance()->IsPopupShown(21));
  engine::SceneObject* hud = app->World().FindObject("GameUI", true);
  ASSERT_NE(hud, nullptr);
  // The interface is hidden by its opacity, so the object stays in place and only the alpha has to
  // be put back.
  EXPECT_EQ(hud->GetComponent<engine::OpacityGroup>()->Alpha(), 0.0f);
  // The key must stay absent during the preview; a stored skin would still be on after the next
  // start, though never claimed.
  EXPECT_FALSE(app->Prefs().HasKey("season.currentskin"));

  Run(0.2);
  ASSERT_TRUE(Ui().Click("BattlePassPreview/Bar/Back"));
  EXPECT_FALSE(Pass()->InPreview());
  EXPECT_FALSE(Shown("FestiveDecorations")) << "back to the look the player chose";
  EXPECT_EQ(hud->GetComponent<engine::OpacityGroup>()->Alpha(), 1.0f);
  EXPECT_FALSE(Pass()->Item(true, 5)->isCollected);
}

TEST_F(Season, AMusicRewardUnlocksItsThemeAndOnlyUnlockedThemesPlay) {
  engine::AudioSystem* audio = app->World().FindService<engine::AudioSystem>();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->CurrentMusic(), "calm");
  game::SeasonOptions* options = Pass();
  EXPECT_EQ(options->MusicThemeCount(), 3);
  EXPECT_TRUE(options->IsMusicThemeUnlocked(1));
  EXPECT_FALSE(options->IsMusicThemeUnlocked(2));
  options->ChangeAvailbleMusic(2);
  EXPECT_EQ(audio->CurrentMusic(), "calm") << "a locked theme doesn't play";

  GivePoints(3500);
  Run(0.2);
  // Index 6 needs 3500 points, just what was given. Claiming unlocks theme 2 alone; theme 3 stays
  // locked.
  Claim(false, 6);  // the winter tune
  EXPECT_TRUE(options->IsMusicThemeUnlocked(2));
  EXPECT_FALSE(options->IsMusicThemeUnlocked(3));
  options->ChangeAvailbleMusic(2);
  EXPECT_EQ(audio->CurrentMusic(), "winter");
  // Themes run from 1 to 3; a number on either side of that range is answered as locked.
  EXPECT_FALSE(options->IsMusicThemeUnlocked(0));
  EXPECT_FALSE(options->IsMusicThemeUnlocked(4));

  // The settings' saved theme plays from the start, once unlocked.
  app->Prefs().SetInt("uq.settings.musictheme", 2);
  // `audio` and `options` are dead from here on, which is why the audio system is looked up again
  // below.
  Restart();
  EXPECT_EQ(app->World().FindService<engine::AudioSystem>()->CurrentMusic(), "winter");
  // A saved choice is checked against the unlocked themes at the start too, and a locked one falls
  // back to the first theme.
  app->Prefs().SetInt("uq.settings.musictheme", 3);
  Restart();
  EXPECT_EQ(app->World().FindService<engine::AudioSystem>()->CurrentMusic(), "calm") << "theme 3 is still locked";
}

// ---- gifts on the island ---------------------------------------------------------------------

TEST_F(Season, GiftsComeToTheAuthoredPointsAndATapOnTheirMarkerCollectsThem) {
  // Losing focus is what records the leave time. Without one the next start counts as a first
  // start, with no time away to reckon.
  app->World().NotifyFocus(false);
  Restart();  // a fresh start finds the leave time: nothing is due yet
  app->World().NotifyFocus(false);
  // The steps of Restart() done by hand, so that three hours rather than ten seconds pass between
  // leaving and starting.
  app->Quit();
  app.reset();
  device += 3h;
  Start();
  game::HidenObjectController* gifts = Gifts();
  EXPECT_EQ(gifts->SpawnPointCount(), 9);
  // Nine points for seven gifts: here the kinds' limits decide, not the free places.
  EXPECT_EQ(gifts->PlacedAtStart(), 7) << "every placed kind to its limit";
  EXPECT_TRUE(game::UIPanelsController::Instance()->IsPopupShown(22));
  Ui().UpdateLayout();
  std::vector<game::HidenObjectClickable*> placed;
  app->World().FindAll(placed);
  ASSERT_EQ(placed.size(), 7u);
  ASSERT_NE(placed.front()->Marker(), nullptr);
  // Kind and count are read before the gift is taken, since a collected gift leaves the map and
  // may no longer be asked.
  const int32_t kind = placed.front()->TypeID();
  const int32_t before = gifts->OnMap(kind);
  placed.front()->TakeReward();
  EXPECT_EQ(gifts->OnMap(kind), before - 1);
  EXPECT_EQ(gifts->Collected(kind), 1);
  EXPECT_EQ(Count("hiddenCollected"), 1);
}

}  // namespace
