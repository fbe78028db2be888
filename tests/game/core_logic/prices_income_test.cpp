// Prices and income of lines, level parts and collection upgrades at chosen levels.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/platform/device.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::LevelItemType;
using test::json;

// ---- prices --------------------------------------------------------------------------------

struct PriceCase {
  const char* what;
  int level;
  // Multiplies the exponent, not the price.
  float globalFactor;
  double expected;
};
void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.what; }

class LinePrice : public ::testing::TestWithParam<PriceCase> {};

// The price is base * level^(1.1 * factor), with a base of 100. No best income rate is saved here,
// and the expected amounts leave no room for an additive term.
TEST_P(LinePrice, FollowsTheLevelAndTheGlobalFactor) {
  const PriceCase& c = GetParam();
  test::EconomyWorld w;
  w.Store().SetInt("t.env.level", c.level);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10})})
                         .dump()));
  // Set after Load, so the price has to take up the factor when it is asked for and not keep one
  // from loading.
  w.Game()->globalCostMultiliper = c.globalFactor;
  // The tolerance matches the table, whose amounts are rounded to two decimals.
  EXPECT_NEAR(w.Get<game::GroupController>("env")->GetCurrentPrice(), c.expected, 0.01) << c.what;
}

// Level 0 needs the fallback because 0^1.1 would make the first purchase free. At level 1 the
// power is 1 whatever the exponent, so the factor can only be seen from level 2 on.
INSTANTIATE_TEST_SUITE_P(
    Levels, LinePrice,
    ::testing::Values(PriceCase{"level 0 falls back to the base", 0, 1.0f, 100.0},
                      PriceCase{"level 1 is the base", 1, 1.0f, 100.0},
                      PriceCase{"level 2: 100 * 2^1.1", 2, 1.0f, 214.35},
                      PriceCase{"the global factor raises the exponent: 100 * 2^2.2", 2, 2.0f, 459.48},
                      PriceCase{"level 10: 100 * 10^1.1", 10, 1.0f, 1258.93}));

// If the factor of 3 counted, level 2 would cost 100 * 2^3.3, about 985, and not 214.35.
TEST(LevelPartPrice, IgnoresTheGlobalFactor) {
  test::EconomyWorld w;
  w.Store().SetInt("t.part.level", 2);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"part"}}}), test::Part("part", 5)}).dump()));
  w.Game()->globalCostMultiliper = 3.0f;
  EXPECT_NEAR(w.Get<game::LevelPartHandler>("part")->GetCurrentPrice(), 214.35, 0.01);
}

// The additive term saved by this version is reused; one saved by another version is replaced
// by 3 times the best income rate.
TEST(AdditivePriceTerm, IsReusedOnlyFromTheSameVersion) {
  // Each pass builds a world of its own, so no saved term or version carries over from one case to
  // the other.
  for (const bool sameVersion : {true, false}) {
    test::EconomyWorld w;
    w.Store().SetString(game::PropertiesKeys::VersionID, sameVersion ? engine::Device::AppVersion() : "0.0.1");
    // The saved term (25) and the one worked out afresh (3 * 10 = 30) differ, so the price tells
    // which of them was used.
    game::UtilityHelper::SetDouble(w.Store(), "t.env.priceMultilipe", 25.0);
    game::UtilityHelper::SetDouble(w.Store(), "player_production_cache", 10.0);
    ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                    test::Line("env", LevelItemType::Enviroment, {10})})
                           .dump()));
    // The line is at level 0 and costs its base of 100, to which the term is added: 100 + 25 when
    // it is kept, 100 + 30 when it is replaced.
    EXPECT_DOUBLE_EQ(w.Get<game::GroupController>("env")->GetCurrentPrice(), sameVersion ? 125.0 : 130.0)
        << (sameVersion ? "same version" : "older version");
  }
}

// ---- income --------------------------------------------------------------------------------

TEST(LineIncome, EachLevelAddsItsIncreaseToTheCoinsPerSecond) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10})})
                         .dump()));
  auto* line = w.Get<game::GroupController>("env");
  // UpdateLevel is called on the line directly and takes no coins, so neither price nor wallet
  // plays a part in this test.
  line->UpdateLevel(false, false, 1);
  EXPECT_DOUBLE_EQ(w.Game()->playerCoinsPerSeccond(), 10.0) << "the first level adds the whole base";
  line->UpdateLevel(false, false, 1);
  EXPECT_NEAR(w.Game()->playerCoinsPerSeccond(), 10.0 * std::pow(2.0f, 1.1f), 1e-4) << "then 10 * 2^1.1 - 10 more";
  // The step from level 1 to 2 on its own: 21.435 - 10.
  EXPECT_NEAR(w.Game()->playerCoinsPerSeccond() - 10.0, 11.435, 0.001);
}

// A restart adds what the saved level earns, and the next level adds only its increase: the
// coins per second after a restart and a purchase equal those of a session that never stopped.
TEST(LineIncome, ARestartDoesNotCountTheIncomeTwice) {
  test::EconomyWorld w;
  w.Store().SetInt("t.env.level", 4);
  w.Store().SetInt("t.part.level", 2);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}, {"LevelParts", {"part"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10}), test::Part("part", 5)})
                         .dump(),
                     1e6));
  // Both expected rates belong to the level after the purchase, 4 + 1 for the line and 2 + 1 for
  // the part: about 58.73 and 33.48. If the level-up added the line's full new income on top of
  // the restored one, the total would be too high by the level 4 income, about 45.95.
  const double lineAt5 = 10.0 * std::pow(5.0f, 1.1f);
  const double partAt3 = 10.0f * std::pow(3.0f, 1.1f);
  w.Get<game::GroupController>("env")->UpdateLevel(false, false, 1);
  w.Get<game::LevelPartHandler>("part")->UpdateLevel(false, false, 1, false);
  EXPECT_NEAR(w.Game()->playerCoinsPerSeccond(), lineAt5 + partAt3, 1e-3);
}

// Price and income have exponents of their own; the other fixtures give both the same one, so
// here they differ: income worked out with the cost exponent (or price with the income one)
// shows.
TEST(IncomeAndPrice, EachFollowsItsOwnExponent) {
  // At level 4 the income is 10 * 4^1.6, about 91.90; with the cost exponent it would be about
  // 45.95, far outside the tolerance.
  const json settings = {{"_baseCost", 100}, {"_costMultilipe", 1.1}, {"_currency", 10}, {"_currencyMultilipe", 1.6}};
  test::EconomyWorld w;
  w.Store().SetInt("t.env.level", 4);
  w.Store().SetInt("t.part.level", 3);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}, {"LevelParts", {"part"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10}, settings),
                                  test::Part("part", 5, settings)})
                         .dump()));
  auto* line = w.Get<game::GroupController>("env");
  auto* part = w.Get<game::LevelPartHandler>("part");
  EXPECT_NEAR(line->GetCurrentCurrency(), 10.0 * std::pow(4.0f, 1.6f), 1e-3);
  EXPECT_NEAR(part->GetCurrentCurrency(), 10.0 * std::pow(3.0f, 1.6f), 1e-3);
  // GetCurrentPrice includes the additive term, so it is taken off to leave the part that follows
  // the exponent, about 459.48 for the line.
  EXPECT_NEAR(line->GetCurrentPrice() - line->PriceMultilipe(), 100.0 * std::pow(4.0f, 1.1f), 1e-3);
  EXPECT_NEAR(part->GetCurrentPrice() - part->PriceMultilipe(), 100.0 * std::pow(3.0f, 1.1f), 1e-3);
  // The loaded line and part give about 91.90 + 58.00 = 149.89.
  EXPECT_NEAR(w.Game()->playerCoinsPerSeccond(), 10.0 * std::pow(4.0f, 1.6f) + 10.0 * std::pow(3.0f, 1.6f), 1e-3)
      << "what the loaded levels add to the coins per second";
  // The line's rate goes from about 91.90 to 131.33, so the total rises by about 39.43 while the
  // part's share stays.
  line->UpdateLevel(false, false, 1);
  EXPECT_NEAR(w.Game()->playerCoinsPerSeccond(), 10.0 * std::pow(5.0f, 1.6f) + 10.0 * std::pow(3.0f, 1.6f), 1e-3)
      << "and what a level-up adds";
}

TEST(LineIncome, HandCollectedLinesPayPerCollectionAndAddNothingPerSecond) {
  test::EconomyWorld w;
  // Level 12 over two groups of 10 spreads to {10, 2}.
  w.Store().SetInt("t.fish.level", 12);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"animalHandlers", {"fish"}}}),
                                  test::Line("fish", LevelItemType::Animals, {10, 10}, {}, {},
                                             {{"autoCollect", false}, {"collectingMultiliper", 2}, {"productionSpeed", 6}})})
                         .dump()));
  auto* line = w.Get<game::GroupController>("fish");
  // Each group earns by its own level and the line pays the sum, doubled by collectingMultiliper:
  // about 251.79 + 42.87 = 294.66. Using the line's level of 12 in one power would give about
  // 307.7.
  const double expected = 2.0 * 10.0 * std::pow(10.0f, 1.1f) + 2.0 * 10.0 * std::pow(2.0f, 1.1f);
  EXPECT_NEAR(line->GetCurrentCurrency(), expected, 1e-3);
  // With no speed level bought, the time of one collection is the authored productionSpeed.
  EXPECT_FLOAT_EQ(line->GetCurrentCurrencyTimeUpdate(), 6.0f);
  // The income exists only per collection; counting it in the rate as well would pay the player
  // twice.
  EXPECT_DOUBLE_EQ(w.Game()->playerCoinsPerSeccond(), 0.0);
}

TEST(LevelPartIncome, OpensTheCostFactorOnceAndAddsItsRate) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"part"}}}),
                                  test::Part("part", 5, {}, {{"_globalCostMultiliper", 0.25}})})
                         .dump(),
                     1e6));
  auto* part = w.Get<game::LevelPartHandler>("part");
  // The first call opens the part (level 0 to 1) and the second is an ordinary level-up, which
  // must leave the cost factor alone.
  part->UpdateLevel(false, false, 1, false);
  part->UpdateLevel(false, false, 1, false);
  // The factor starts at 1. Adding 0.25 on both level-ups would give 1.5.
  EXPECT_FLOAT_EQ(w.Game()->globalCostMultiliper, 1.25f) << "added at the opening only";
  // The rate at level 2 is about 21.44 in total, which already includes the 10 of level 1.
  EXPECT_NEAR(w.Game()->playerCoinsPerSeccond(), 10.0f * std::pow(2.0f, 1.1f), 1e-3);
}

// ---- collection upgrades -------------------------------------------------------------------

struct CycleCase {
  const char* what;
  int maxLevels;
  int level;
  float cycle;  // CollectionCycleTime: after the purchase and after a restart alike
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.what; }

class CollectionCycle : public ::testing::TestWithParam<CycleCase> {};

// The level is passed to CollectionCycleTime, so the rows need no purchases and can ask about
// levels the group doesn't have.
TEST_P(CollectionCycle, ShortensTowardsHalfTheAuthoredTime) {
  const CycleCase& c = GetParam();
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"animalHandlers", {"fish"}}}),
                                  test::Line("fish", LevelItemType::Animals, {10}, {}, {},
                                             {{"autoCollect", false}, {"productionSpeed", 5},
                                              {"collectionSpeedMaxLevel", c.maxLevels}})})
                         .dump()));
  const auto* group = w.Get<game::GroupHandler>("fish_g0");
  EXPECT_NEAR(group->CollectionCycleTime(c.level), c.cycle, 1e-4) << c.what;
}

// The authored time is 5, and half of it is taken off in equal steps: 5 - 2.5 * level / maxLevels.
// Level 1 of 10 gives 4.75 and level 9 gives 2.75. With 0 speed levels that quotient would be 0 /
// 0, so the case has to give the authored time instead.
INSTANTIATE_TEST_SUITE_P(
    Levels, CollectionCycle,
    ::testing::Values(CycleCase{"level 1 of 10 takes off a tenth of the half", 10, 1, 4.75f},
                      CycleCase{"level 9 of 10 is not yet the shortest", 10, 9, 2.75f},
                      CycleCase{"the last level gives half", 10, 10, 2.5f},
                      CycleCase{"one speed level: buying it is buying the last (no division by 0)", 1, 1, 2.5f},
                      CycleCase{"no speed levels at all: the authored time", 0, 0, 5.0f}));

TEST(CollectionSpeedPrice, IsTheCoinFactorAtTheFirstLevel) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"animalHandlers", {"fish"}}}),
                                  test::Line("fish", LevelItemType::Animals, {10}, {}, {},
                                             {{"autoCollect", false}, {"autoCollectingSpeedPrice", 1000},
                                              {"collectionSpeedMaxLevel", 10}})})
                         .dump()));
  // No speed level is bought yet, so the factor is 1 and the price is the authored 1000. It can be
  // asked for while the group itself is still at level 0.
  EXPECT_DOUBLE_EQ(w.Get<game::GroupHandler>("fish_g0")->GetCollectionSpeedPrice(), 1000.0);
}

// Both collection purchases need a level; automatic collection can be bought once.
TEST(CollectionPurchases, NeedALevelAndAutomaticCollectionIsBoughtOnce) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"animalHandlers", {"fish"}}}),
                                  test::Line("fish", LevelItemType::Animals, {10}, {}, {},
                                             {{"autoCollect", false}, {"autoCollectingPrice", 5},
                                              {"autoCollectingSpeedPrice", 100}, {"collectionSpeedMaxLevel", 10}})})
                         .dump(),
                     1000.0));
  // 12 diamonds would cover two purchases at 5. A second charge would therefore leave 2 and not be
  // refused for lack of diamonds, which is what makes the later check for 7 meaningful.
  w.Wallet()->UpdateDiamonds(12);
  auto* group = w.Get<game::GroupHandler>("fish_g0");
  // Coins and diamonds both suffice here, so the group's level of 0 is what must refuse the two
  // purchases, leaving flags, levels and diamonds as they were.
  group->UpdateCollectionType();
  group->UpdateCollectionSpeed();
  EXPECT_FALSE(group->autoAutoCollect);
  EXPECT_EQ(group->collectionSpeedLevel, 0);
  EXPECT_EQ(w.Wallet()->playerDiamonds(), 12);

  // The level is given without a charge, which keeps the 1000 coins whole for the speed purchase.
  w.Get<game::GroupController>("fish")->UpdateLevel(false, false, 1);
  group->UpdateCollectionType();
  group->UpdateCollectionType();
  group->UpdateCollectionSpeed();
  EXPECT_TRUE(group->autoAutoCollect);
  EXPECT_EQ(w.Wallet()->playerDiamonds(), 7) << "paid once";
  EXPECT_EQ(group->collectionSpeedLevel, 1);
  // 1000 - 100: the speed level is paid in coins, automatic collection in diamonds.
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 900.0);
  // Both results are stored per group, under the line's id and the group's index. The speed level
  // is read back from its key at the next load.
  EXPECT_EQ(w.Store().GetInt("t.fish.g0.autoCollect"), 1);
  EXPECT_EQ(w.Store().GetInt("t.fish.g0.collectionSpeedLevel"), 1);
}

}  // namespace
