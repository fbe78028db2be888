// The game controller's wallet operations, income tick and rate, taps, interstitial timer and
// the location it writes for the next start.
#include <gtest/gtest.h>

#include "game/core/utility_helper.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::LevelItemType;
using test::json;

// Drives a GameController inside an EconomyWorld and checks the wallet, the recorded HUD calls and
// the saved values. LoadWith builds a scene whose controller is wired to a RecordingHud, loads it
// and then fills in hud and game; both are null until then, so each fixture test calls it first.
// The tests then call the controller or run frames and look at what reached the wallet and
// hud->calls. The interstitial timer is tested alone with times passed in, and the location test
// uses its own world because it must prepare the store before loading.
class ControllerTest : public ::testing::Test {
 protected:
  void LoadWith(json controllerFields, double coins = 0.0, json more = json::array()) {
    // This has to match the id of the HUD object added on the next line, since the controller
    // refers to its HUD by that name.
    controllerFields["gameUI"] = "hud";
    json objects = json::array({test::Controller(controllerFields), {{"id", "hud"}, {"components", {{{"type", "RecordingHud"}}}}}});
    for (auto& object : more) objects.push_back(object);
    // Load also runs one zero-length step, so OnStart is done before the pointers are fetched. A
    // failed assertion leaves only this function, not the calling test.
    ASSERT_TRUE(w.Load(objects.dump(), coins));
    hud = w.Get<test::RecordingHud>("hud");
    game = w.Game();
  }
  test::EconomyWorld w;
  test::RecordingHud* hud = nullptr;
  game::GameController* game = nullptr;
};

// ---- wallet --------------------------------------------------------------------------------

TEST_F(ControllerTest, RefusedSpendingLeavesWalletAndHudUntouched) {
  LoadWith({}, 5.0);
  w.Wallet()->UpdateTickets(2);
  w.Wallet()->UpdateDiamonds(1);
  // Drops whatever loading and the setup above reported, so that an empty list at the end speaks
  // for the refused calls alone.
  hud->calls.clear();
  game->UpdateTickets(-3);
  // 6 from 5 coins is refused as a whole; the balance is not drawn down to 0.
  game->UpdateCoins(-6.0, true);
  game->UpdateDiamonds(-2);
  game->UpdateNoAdTickets(-1);
  EXPECT_TRUE(hud->calls.empty());
  EXPECT_EQ(w.Wallet()->GetCurrentTickets(), 2);
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 5.0);
  EXPECT_EQ(w.Wallet()->playerDiamonds(), 1);
  EXPECT_FALSE(game->CanUseCoins(6.0));
  EXPECT_TRUE(game->CanUseTickets(2));
}

TEST_F(ControllerTest, TheHudHearsTheOldValueAndTheChangeFirst) {
  LoadWith({}, 5.0);
  hud->calls.clear();
  game->UpdateCoins(-2.0, true);
  game->UpdateTickets(4);
  ASSERT_EQ(hud->calls.size(), 2u);
  EXPECT_EQ(hud->calls[0], "UpdateCoins 5 -2");
  EXPECT_EQ(hud->calls[1], "UpdateTickets 0 4");
  EXPECT_DOUBLE_EQ(hud->coinsHeldAtCall.back(), 5.0);
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 3.0);
}

// ---- income --------------------------------------------------------------------------------

TEST_F(ControllerTest, NothingIsPaidWithoutIncome) {
  LoadWith({});
  w.Run(3.0);
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 0.0);
  EXPECT_EQ(hud->Count("X2"), 0) << "the X2 mark is not refreshed either";
}

TEST_F(ControllerTest, DoubleMoneyPaysTwiceAndShowsTheDoubledRate) {
  LoadWith({});
  game->doubleMoney = true;
  game->UpdateCoinsPerSeccond(10.0);
  EXPECT_EQ(hud->calls.back(), "UpdateCoinsPerSeccound 0 20");
  // A single frame is enough for the first payment of 2 * 10 coins, and the X2 refresh is the last
  // call it makes. The 60 frames run below must bring exactly one more payment.
  w.world.Step(1.0 / 60.0);
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 20.0);
  EXPECT_EQ(hud->calls.back(), "X2 X2 on");
  w.Run(1.0);
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 40.0) << "once a second";
}

TEST_F(ControllerTest, TheIncomeRateTrailsTheIncomeAndItsBestNeverFalls) {
  LoadWith({});
  w.Run(300.0);  // five idle minutes first
  game->UpdateCoinsPerSeccond(10.0);
  w.Run(1800.0);
  // 10 coins a second (paid every 61 frames) for three windows: the rate has followed (an
  // average since start would still read 14% low for the idle minutes).
  EXPECT_NEAR(game->GetProductionCoinsPerSecond(false), 10.0 * 60.0 / 61.0, 0.4);
  const double risen = game->GetProductionCoinsPerSecond(true);
  EXPECT_GE(risen, game->GetProductionCoinsPerSecond(false));
  // Were this million counted as income, the best would jump far above the value in `risen` and
  // fail the 1% comparison below.
  game->UpdateCoins(1.0e6, false);  // not production
  // The argument is a change to the rate, not a new rate: 10 - 10 leaves no income.
  game->UpdateCoinsPerSeccond(-10.0);
  w.Run(600.0);  // one window without income
  const double best = game->GetProductionCoinsPerSecond(true);
  EXPECT_LT(game->GetProductionCoinsPerSecond(false), 0.5 * best) << "the rate trails off";
  EXPECT_NEAR(best, risen, 0.01 * risen);
  w.Run(60.0);
  EXPECT_DOUBLE_EQ(game->GetProductionCoinsPerSecond(true), best) << "the best stays";
  EXPECT_DOUBLE_EQ(game::UtilityHelper::GetDouble(w.Store(), "player_production_cache"), best);
}

TEST_F(ControllerTest, ARestartContinuesTheIncomeRate) {
  LoadWith({});
  game->UpdateCoinsPerSeccond(10.0);
  w.Run(200.0);
  game->UpdateCoinsPerSeccond(-10.0);
  // Ending with a stretch without income lets the current rate drop away from the best, so the
  // restart has to restore two separate figures.
  w.Run(100.0);
  const double rate = game->GetProductionCoinsPerSecond(false);
  const double best = game->GetProductionCoinsPerSecond(true);

  test::EconomyWorld again;
  // Only these three keys are carried over, so the new controller must rebuild both figures from
  // them. They are copied as strings because the store keeps doubles as text.
  for (const char* key : {"player_production_cache", "player_income_average", "player_income_seconds"})
    again.Store().SetString(key, w.Store().GetString(key));
  json objects = json::array({test::Controller({})});
  ASSERT_TRUE(again.Load(objects.dump()));
  // However long ago this app started, the rate reads as it did before the restart.
  EXPECT_NEAR(again.Game()->GetProductionCoinsPerSecond(false), rate, 1e-9 * rate);
  EXPECT_DOUBLE_EQ(again.Game()->GetProductionCoinsPerSecond(true), best);
}

TEST_F(ControllerTest, ATapPaysTheTapRewardAsProduction) {
  LoadWith({{"_tapReward", 3}});
  w.world.Step(1.0);
  game->RewardedClick();
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 3.0);
  EXPECT_EQ(hud->Count("PopupAdd 3"), 1);
  // A tap's coins reach the wallet at once but enter the rate only when income is next sampled, so
  // the test runs a little over a second.
  w.Run(1.1);  // the next income sample
  EXPECT_GT(game->GetProductionCoinsPerSecond(true), 0.0);
}

// ---- interstitials -------------------------------------------------------------------------

TEST(InterstitialTimer, RestartsAfterAnyAdAndAfterASkippedShowing) {
  // The first step only starts the wait, so with 10 as the start the ad is due at 160 and not at
  // 159. A due ad that isn't loaded stays due, which is why 401 shows it at once. A due ad that is
  // held back loses its turn: 501 + 150 makes it due at 651, and 652 is already part of a new
  // wait.
  game::InterstitialTimer timer;
  EXPECT_FALSE(timer.Step(10.0f, false, true, true)) << "the wait starts";
  EXPECT_FALSE(timer.Step(159.0f, false, true, true));
  EXPECT_TRUE(timer.Step(160.0f, false, true, true)) << "150 s later";
  EXPECT_FALSE(timer.Step(161.0f, false, true, true)) << "and the wait starts again";
  EXPECT_FALSE(timer.Step(400.0f, false, false, true)) << "nothing loaded: it keeps waiting";
  EXPECT_TRUE(timer.Step(401.0f, false, true, true)) << "shown at the first frame after loading";
  timer.Step(402.0f, false, true, true);
  EXPECT_FALSE(timer.Step(500.0f, true, true, true)) << "another feature's ad resets it";
  timer.Step(501.0f, false, true, true);
  EXPECT_FALSE(timer.Step(651.0f, false, true, /*canShow=*/false)) << "due but held back...";
  EXPECT_FALSE(timer.Step(652.0f, false, true, true)) << "...restarts the wait";
}

TEST_F(ControllerTest, ANoAdTicketReplacesATimedInterstitial) {
  LoadWith({});
  w.Wallet()->UpdateNoAdTickets(2);
  game->ShowSimpleAd();
  EXPECT_EQ(w.Wallet()->noAdTicketsCount(), 1);
  EXPECT_FALSE(game->isAdWatching);
}

// ---- the location ----------------------------------------------------------------------------

TEST(LocationStart, WritesItsIndexForTheNextStartAndSelectsItInTheWallet) {
  test::EconomyWorld w;
  // Set before loading, and to a different value, so the 2 read afterwards can only come from the
  // controller's own index.
  w.Store().SetInt("CurrentLevel", 1);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"currentLevelIndex", 2}})}).dump()));
  EXPECT_EQ(w.Store().GetInt("CurrentLevel"), 2);
  EXPECT_EQ(w.Wallet()->currentLevelIndex(), 2);
}

}  // namespace
