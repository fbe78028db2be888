// The fast-upgrade offer, a purchase's whole road, game progress, and the purchase lock.
#include <cmath>

#include <gtest/gtest.h>

#include "game/core/level_formulas.h"
#include "game/core/utility_helper.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::LevelItemType;
using test::json;

// Appends a "hud" object whose component records what the controller tells it. The controller
// finds it only when its own fields name it, as {"gameUI", "hud"}. The array is taken by value, so
// the caller's copy stays as it was.
json WithHud(json objects) {
  objects.push_back({{"id", "hud"}, {"components", {{{"type", "RecordingHud"}}}}});
  return objects;
}

// ---- the offer -----------------------------------------------------------------------------

TEST(FastOffer, TakesTheCheapestFirstOfEqualsInWalkingOrder) {
  test::EconomyWorld w;
  // Two lines tie at 30 and a third costs 50, so this load tests both rules: the lowest price
  // wins, and a later line at an equal price does not replace the one already found.
  ASSERT_TRUE(w.Load(WithHud(json::array(
                         {test::Controller({{"enviromentHandlers", {"env"}}, {"animalHandlers", {"ani"}},
                                            {"humansHandlers", {"hum"}}, {"gameUI", "hud"}}),
                          test::Line("env", LevelItemType::Enviroment, {10}, {{"_baseCost", 50}}),
                          test::Line("ani", LevelItemType::Animals, {10}, {{"_baseCost", 30}}),
                          test::Line("hum", LevelItemType::Humans, {10}, {{"_baseCost", 30}})}))
                         .dump()));
  // Called by hand straight after the load. No time has passed, so the controller's own timed
  // check can't have made the offer first.
  w.Game()->CheckAvailbleFastUpdate();
  const game::FastUpdateOffer& offer = w.Game()->CurrentFastOffer();
  ASSERT_TRUE(offer.available);
  EXPECT_EQ(offer.groupController, w.Get<game::GroupController>("ani"));
  EXPECT_EQ(offer.info.levelItemType, LevelItemType::Animals);
  EXPECT_DOUBLE_EQ(offer.price, 30.0);
  EXPECT_EQ(w.Get<test::RecordingHud>("hud")->lastOffer.groupController, offer.groupController) << "the HUD shows it";
}

// The part at 20 beats the line at 30. Progress is set to 0.5 because at that value offering a
// line would leave the count at -12, as the next test shows, so a count of 0 can only come from
// the part being chosen.
TEST(FastOffer, PrefersACheaperLevelPartAndResetsTheThrottle) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}, {"LevelParts", {"part"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10}, {{"_baseCost", 30}}),
                                  test::Part("part", 3, {{"_baseCost", 20}})})
                         .dump()));
  w.Game()->progressInfo = 0.5f;
  w.Game()->CheckAvailbleFastUpdate();
  EXPECT_EQ(w.Game()->CurrentFastOffer().levelPartHandler, w.Get<game::LevelPartHandler>("part"));
  EXPECT_EQ(w.Game()->RandomUpgradesCount(), 0);
}

// The count starts at 0 and one offer takes off one step, so a single check leaves 0 - 12 = -12. A
// second check before the expectation could change the number.
TEST(FastOffer, OfferingALineBelowItsMaximumLowersTheThrottleWithProgress) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10})})
                         .dump()));
  w.Game()->progressInfo = 0.5f;  // threshold 25, step 12
  w.Game()->CheckAvailbleFastUpdate();
  EXPECT_EQ(w.Game()->RandomUpgradesCount(), -12);
}

TEST(FastOffer, IsEmptyWhenEverythingIsLockedAndIslandLinesAreNeverOffered) {
  test::EconomyWorld w;
  // The requirement goes into the group's fields, not the line's: it is the last argument of Line,
  // and the two bare {} before it add nothing. It names "isl_g0", the id Line gives the first
  // group of "isl", which is still at level 0 and so misses the required level 1.
  json locked = test::Line("env", LevelItemType::Enviroment, {10}, {}, {},
                           {{"groupRequirements", {{{"groupHandler", "isl_g0"}, {"requiredLevel", 1}, {"levelUnlock", 100}}}}});
  ASSERT_TRUE(w.Load(WithHud(json::array({test::Controller({{"enviromentHandlers", {"env"}},
                                                            {"islandPartHandlers", {"isl"}}, {"gameUI", "hud"}}),
                                          test::Line("isl", LevelItemType::Island, {10}), locked}))
                         .dump()));
  // The line "isl" has ten levels to go and no requirement of its own, yet it must not fill the
  // empty offer. The HUD is told of the empty offer once, which also shows that no timed check has
  // run.
  w.Game()->CheckAvailbleFastUpdate();
  EXPECT_FALSE(w.Game()->CurrentFastOffer().available);
  EXPECT_EQ(w.Get<test::RecordingHud>("hud")->nullOffers, 1);
}

// ---- purchases -----------------------------------------------------------------------------

// The road of one fast purchase: coins spent (the HUD told first), one level, the income
// increase, the new additive term, the progress and the saved keys.
TEST(Purchase, FastPurchaseRunsTheWholeRoad) {
  test::EconomyWorld w;
  w.world.Step(100.0);  // well after the application started: one tick is no income spike
  // Saved keys have to be in the store before Load, since the components take their starting state
  // from it. Level 1 makes the next price 100 x 1^1.1 = 100 before the additive term.
  w.Store().SetInt("t.env.level", 1);
  // The saved best rate of 20 is deliberately higher than the 10 a second that a level 1 line
  // earns. The term is then 3 x 20 = 60, and a price built on the current rate would give 130
  // instead of 160.
  game::UtilityHelper::SetDouble(w.Store(), "player_production_cache", 20.0);
  ASSERT_TRUE(w.Load(WithHud(json::array({test::Controller({{"enviromentHandlers", {"env"}}, {"gameUI", "hud"}}),
                                          test::Line("env", LevelItemType::Enviroment, {10})}))
                         .dump(),
                     1000.0));
  w.Run(1.0);  // the first offer check comes 0.5 s after the start
  game::GameController* game = w.Game();
  auto* line = w.Get<game::GroupController>("env");
  auto* hud = w.Get<test::RecordingHud>("hud");
  const double coinsBefore = game->playerCoins();  // 1000 plus one second of income
  const double cpsBefore = game->playerCoinsPerSeccond();
  ASSERT_EQ(game->CurrentFastOffer().groupController, line);
  const double price = game->CurrentFastOffer().price;
  EXPECT_DOUBLE_EQ(price, 100.0 + 3.0 * 20.0) << "level 1 price plus 3 times the best income rate";

  // The second of income above has already reported coin changes. Clearing them makes front() the
  // first call that belongs to the purchase.
  hud->coinsHeldAtCall.clear();
  game->UpdateItem(static_cast<int>(LevelItemType::Enviroment));
  EXPECT_DOUBLE_EQ(game->playerCoins(), coinsBefore - price);
  ASSERT_FALSE(hud->coinsHeldAtCall.empty());
  EXPECT_DOUBLE_EQ(hud->coinsHeldAtCall.front(), coinsBefore) << "the HUD hears of the change before the wallet";
  EXPECT_EQ(line->currentLevel, 2);
  // 2^1.1 is about 2.1435, so income rises from 10 to about 21.435 a second. The tolerance leaves
  // room for float rounding, as it does for the price of about 274.35 below.
  EXPECT_NEAR(game->playerCoinsPerSeccond() - cpsBefore, 10.0 * std::pow(2.0f, 1.1f) - 10.0, 1e-4);
  // The term stays at 3 x 20 = 60 because the new rate of about 21.4 comes only after the
  // purchase.
  EXPECT_DOUBLE_EQ(line->PriceMultilipe(), 60.0);
  EXPECT_NEAR(line->GetCurrentPrice(), 100.0 * std::pow(2.0f, 1.1f) + 60.0, 1e-3);
  // Level 2 of 10 gives 0.2, and the HUD gets the same two numbers unscaled.
  EXPECT_FLOAT_EQ(game->progressInfo, 0.2f);
  EXPECT_FLOAT_EQ(hud->yearValue, 2.0f);
  EXPECT_FLOAT_EQ(hud->yearMax, 10.0f);
  EXPECT_EQ(w.Store().GetInt("t.env.level"), 2);
  EXPECT_DOUBLE_EQ(game::UtilityHelper::GetDouble(w.Store(), "t.env.priceMultilipe"), 60.0);
  EXPECT_EQ(game->PurchaseCount(), 1);
  game->CheckAvailbleFastUpdate();  // what the fast button does after every purchase
  EXPECT_NEAR(game->CurrentFastOffer().price, line->GetCurrentPrice(), 1e-9) << "offered again at its new price";
}

// Holding the button buys once a frame for as long as the coins last.
TEST(Purchase, HeldButtonBuysOneLevelAFrameWhileCoinsLast) {
  test::EconomyWorld w;
  // An exponent of 0 keeps the price at 100 for every level, and a currency of 0 means no income
  // arrives and adds nothing to the price. The 350 coins then pay for exactly three levels: 350,
  // 250, 150, and 50 is too little for a fourth.
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10}, {{"_costMultilipe", 0.0}, {"_currency", 0}})})
                         .dump(),
                     350.0));
  // Lets the controller's first timed check, 0.5 s after the start, make the offer that the loop
  // begins with.
  w.Run(1.0);
  game::GameController* game = w.Game();
  auto* line = w.Get<game::GroupController>("env");
  const int before = line->currentLevel;
  for (int frame = 0; frame < 5; ++frame) {
    // Read again each frame, since the check after a purchase may have replaced the offer.
    const game::FastUpdateOffer& offer = game->CurrentFastOffer();
    if (offer.available && offer.price <= game->playerCoins()) {
      game->UpdateItem(static_cast<int>(offer.info.levelItemType));
      game->CheckAvailbleFastUpdate();
    }
    w.world.Step(1.0 / 60.0);
    // Frames 0, 1 and 2 bring one level each. From frame 3 on the count stays at three, because
    // the offer is still there but costs more than the 50 coins left.
    EXPECT_EQ(line->currentLevel, before + std::min(frame + 1, 3)) << "frame " << frame;
  }
}

TEST(Purchase, RefusedWhenShortAndIgnoredWhilePurchasesAreBlocked) {
  test::EconomyWorld w;
  // With 99 coins against a price of 100 the line is one coin short. The single coin added later
  // makes the two equal, so the last purchase also shows that exactly enough is enough.
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10})})
                         .dump(),
                     99.0));
  game::GameController* game = w.Game();
  auto* line = w.Get<game::GroupController>("env");
  game->UpdateEnviroment(line, false, false);
  EXPECT_EQ(line->currentLevel, 0);
  EXPECT_DOUBLE_EQ(game->playerCoins(), 99.0);
  game->UpdateCoins(1.0, false);
  game->canUpdate = false;
  // The offer is made while purchases are blocked and is not checked again before the second
  // UpdateItem. Only canUpdate differs between the two calls, so the lock alone explains why the
  // first does nothing.
  game->CheckAvailbleFastUpdate();
  game->UpdateItem(3);
  EXPECT_EQ(line->currentLevel, 0);
  game->canUpdate = true;
  game->UpdateItem(3);
  EXPECT_EQ(line->currentLevel, 1);
}

TEST(Purchase, AGroupSwitchedOffIsNotPaidFor) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10})})
                         .dump(),
                     1e6));
  game::GameController* game = w.Game();
  auto* line = w.Get<game::GroupController>("env");
  w.Object("env_g0")->SetActive(false);  // its level-up could never run
  game->UpdateEnviroment(line, false, false);
  EXPECT_EQ(line->currentLevel, 0);
  EXPECT_DOUBLE_EQ(game->playerCoins(), 1e6);
  w.Object("env_g0")->SetActive(true);
  // The same call as before, now with the group active, proves that the refusal came from the
  // inactive group and not from the price or the lock.
  game->UpdateEnviroment(line, false, false);
  EXPECT_EQ(line->currentLevel, 1);
  EXPECT_LT(game->playerCoins(), 1e6);
}

TEST(Purchase, ALevelPartToItsMaximumCountsAndThenPartPurchasesStop) {
  test::EconomyWorld w;
  // Part "a" is finished after one level and "b" after two. Three purchases therefore finish two
  // parts, which tells a count of finished parts from a count of levels bought.
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"a", "b"}}}), test::Part("a", 1), test::Part("b", 2)})
                         .dump(),
                     1e6));
  game::GameController* game = w.Game();
  auto* a = w.Get<game::LevelPartHandler>("a");
  auto* b = w.Get<game::LevelPartHandler>("b");
  game->UpdateTerra(a, false, false);
  EXPECT_FALSE(game->canUpdate) << "blocked while the land appears";
  // Each purchase holds the lock until its routine is done. Without a run between them, the next
  // UpdateTerra would meet canUpdate still false.
  w.Run(1.0);
  EXPECT_TRUE(game->canUpdate);
  EXPECT_EQ(game->currentTerraLevel, 1);
  EXPECT_TRUE(w.Object("a_land")->ActiveSelf()) << "the land is shown";
  game->UpdateTerra(b, false, false);
  w.Run(1.0);
  game->UpdateTerra(b, false, false);
  w.Run(1.0);
  EXPECT_EQ(game->currentTerraLevel, 2);
  EXPECT_EQ(b->currentLevel, 2);
  const double coins = game->playerCoins();
  // With the count at 2 of 2 parts, the count alone could stop the call. Putting it back to 0
  // leaves the maximum of "a" itself as the reason to refuse.
  game->currentTerraLevel = 0;
  game->UpdateTerra(a, false, false);
  EXPECT_DOUBLE_EQ(game->playerCoins(), coins) << "no coins are taken for a level a finished part can't have";
  // A refused purchase must not leave the lock on, since no routine would follow to take it off.
  EXPECT_TRUE(game->canUpdate);
}

// ---- the purchase lock ---------------------------------------------------------------------

TEST(PurchaseLock, ALevelUpPastTheMaximumAllowsPurchasesAgainAtOnce) {
  test::EconomyWorld w;
  w.Store().SetInt("t.part.level", 3);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"part"}}}), test::Part("part", 3)}).dump()));
  game::GameController* game = w.Game();
  // Stands in for the lock a purchase takes before it asks for the level. No time is stepped
  // afterwards, so UpdateLevel has to release it within the call, even though the part is already
  // at 3 of 3.
  game->canUpdate = false;
  w.Get<game::LevelPartHandler>("part")->UpdateLevel(true, false, 1, false);
  EXPECT_TRUE(game->canUpdate);
  EXPECT_EQ(w.Get<game::LevelPartHandler>("part")->currentLevel, 3);
}

TEST(PurchaseLock, ALevelUpStoppedHalfwayStillAllowsPurchasesAgain) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"part"}}}), test::Part("part", 3)}).dump(), 1e6));
  game::GameController* game = w.Game();
  game->UpdateTerra(w.Get<game::LevelPartHandler>("part"), false, false);
  // If the lock were not on at this point, the last expectation would pass without testing
  // anything.
  ASSERT_FALSE(game->canUpdate);
  w.Object("part")->SetActive(false);  // its routine stops with it
  w.Run(0.1);
  EXPECT_TRUE(game->canUpdate);
}

// ---- progress ------------------------------------------------------------------------------

TEST(Progress, SumsClampedLevelsOverSummedMaxima) {
  test::EconomyWorld w;
  // Part "a" gives 3 of 5, "b" 0 of 5, and the line's saved 12 counts as its maximum of 10, so the
  // sum is 13 of 20. Without the clamp it would be 15 of 20.
  w.Store().SetInt("t.a.level", 3);
  w.Store().SetInt("t.env.level", 12);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"a", "b"}}, {"enviromentHandlers", {"env"}}}),
                                  test::Part("a", 5), test::Part("b", 5),
                                  test::Line("env", LevelItemType::Enviroment, {10})})
                         .dump()));
  w.Run(1.0);  // the load routine computes it after 0.5 s
  EXPECT_FLOAT_EQ(w.Game()->progressInfo, 13.0f / 20.0f);
}

TEST(Progress, ALevelPartBoughtCountsAtOnce) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"a"}}, {"enviromentHandlers", {"env"}}}),
                                  test::Part("a", 5), test::Line("env", LevelItemType::Enviroment, {5})})
                         .dump(),
                     1e6));
  w.Run(1.0);
  auto* part = w.Get<game::LevelPartHandler>("a");
  auto* line = w.Get<game::GroupController>("env");
  // The level is read after the run instead of being taken as 0, so the test depends only on the
  // rise of one. Nothing is stepped between the purchase and the checks, because the progress must
  // be right when UpdateTerra returns.
  const int32_t partLevel = part->currentLevel;
  w.Game()->UpdateTerra(part, false, false);
  ASSERT_EQ(part->currentLevel, partLevel + 1);
  // No line level follows: the progress (and the year) must not wait for one.
  EXPECT_FLOAT_EQ(w.Game()->progressInfo, static_cast<float>(part->currentLevel + line->currentLevel) / 10.0f);
}

TEST(Progress, IsZeroNotNaNWhenNothingHasAMaximum) {
  test::EconomyWorld w;
  // The empty list gives a line with no groups and a maximum of 0, and the part's maximum is 0
  // too. The plain division would be 0 / 0, which is NaN and equal to nothing, so the comparison
  // with 0 would fail.
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"a"}}, {"enviromentHandlers", {"env"}}}),
                                  test::Part("a", 0), test::Line("env", LevelItemType::Enviroment, {})})
                         .dump()));
  w.Game()->UpdateGameProgress();
  EXPECT_EQ(w.Game()->progressInfo, 0.0f);
  EXPECT_EQ(game::LevelRatio(0, 0), 0.0f);
  // A negative maximum also gives 0, not the -5 that dividing would give.
  EXPECT_EQ(game::LevelRatio(5, -1), 0.0f);
}

}  // namespace
