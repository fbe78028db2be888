// rows_test.cpp - the upgrade rows: states and colours, tap and hold, diamonds, NewLevel.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/scene/template_library.h"
#include "engine/ui/label.h"
#include "game/core/find_below.h"
#include "game/core/group_controller.h"
#include "game/core/upgrade_item_handler.h"
#include "game/services/localization/localization_manager.h"
#include "tests/game/ui_hud/hud_world.h"

namespace {

using game::LevelItemType;
using game::UpgradeItemHandler;
using test::Controller;
using test::HudWorld;
using test::Line;

std::string LabelText(const engine::SceneObject& row, std::string_view name) {
  const engine::SceneObject* object = game::FindBelow(row, name);
  const auto* label = object ? object->GetComponent<engine::Label>() : nullptr;
  // A missing object or label gives a text of its own, so a comparison fails with a readable
  // message instead of a crash.
  return label ? label->Text() : "<no label>";
}

glm::vec4 LabelColor(const engine::SceneObject& row, std::string_view name) {
  // The label must exist, since neither lookup is checked. The states test reads the same label
  // through LabelText first.
  return game::FindBelow(row, name)->GetComponent<engine::Label>()->Color();
}

// A loose row from the row template, on the HUD's canvas, in a location with a wallet.
struct LooseRow {
  HudWorld w;
  UpgradeItemHandler* row = nullptr;
  explicit LooseRow(double coins) {
    // gtest's fatal assertions can't be used in a constructor, so a failed load is only recorded
    // here and the row may stay null.
    EXPECT_TRUE(w.Load({Controller()}, coins));
    // The row is placed under the HUD's open list by hand. The controller has no line behind it,
    // so what it shows comes only from the SetCurrentInfoUpdate calls in the tests.
    engine::SceneObject* object = engine::Instantiate(w.world, "ui/UpgradeRow", w.world.FindObject("_openItemsList", true));
    row = object ? object->GetComponent<UpgradeItemHandler>() : nullptr;
  }
};

TEST(UpgradeRows, EachStateShowsItsTriggerColourAndTexts) {
  struct Case {
    // The state passed in, followed by what the row must show for it. States 0 and 4 put the lock
    // text where the income would be, and only state 3 replaces the price with MAX.
    int state;
    bool incomeIsLockText;
    glm::vec4 colour;
    bool maxPrice;
    bool buttonDisabled;  // with plenty of coins
    const char* rowState;
  };
  // Colours are compared exactly, so they are written as the same byte / 255 divisions that give
  // the label's values.
  const glm::vec4 red{227 / 255.0f, 42 / 255.0f, 47 / 255.0f, 1}, grey{185 / 255.0f, 185 / 255.0f, 185 / 255.0f, 1},
      gold{244 / 255.0f, 192 / 255.0f, 28 / 255.0f, 1};
  const Case cases[] = {{0, true, red, false, false, "Closed"},   {1, false, grey, false, false, "Disabled"},
                        {2, false, gold, false, false, "Opened"}, {3, false, gold, true, true, "Opened"},
                        {4, true, red, false, true, "Opened"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    // A new world for each state, so no colour, icon or animation is carried over from the case
    // before.
    LooseRow fixture(1e6);
    ASSERT_NE(fixture.row, nullptr);
    UpgradeItemHandler& row = *fixture.row;
    // The numbers are level 3 of 10, an income of 1500 and a price of 50. With 1e6 coins in the
    // wallet, a disabled button can only come from the state.
    row.SetCurrentInfoUpdate({LevelItemType::Humans, "huts", "Stone.Beach"}, c.state, 3, 10, 1500.0, 50.0,
                             "Lock text", 0.0f);
    fixture.w.Frame();
    const engine::SceneObject& object = row.Object();
    EXPECT_EQ(LabelText(object, "_coinsPerSecondUpgradable"), c.incomeIsLockText ? "Lock text" : "1.5K/sec");
    EXPECT_EQ(LabelColor(object, "_coinsPerSecondUpgradable"), c.colour);
    EXPECT_EQ(LabelText(object, "_priceUpgradable"), c.maxPrice ? "MAX" : "50");
    EXPECT_EQ(row.IsDisable(), c.buttonDisabled);
    EXPECT_EQ(row.StateId(), c.state);
    // Never by colour alone: a lock on locked rows, a tick on finished ones.
    EXPECT_EQ(game::FindBelow(object, "lockIcon")->ActiveSelf(), c.state == 0 || c.state == 4);
    EXPECT_EQ(game::FindBelow(object, "buyedIcon")->ActiveSelf(), c.state == 3);
    // Finished and locked-by-state-4 rows play the same Opened animation as a row for sale; the
    // icons and the button tell them apart.
    EXPECT_EQ(object.GetComponent<engine::Animator>()->CurrentState(0), c.rowState);
  }
}

TEST(UpgradeRows, FinishedRowStaysDisabledWhateverTheWalletHolds) {
  LooseRow fixture(1e12);
  // State 3 at level 10 of 10. The price of 1 is easily covered, so only the state can refuse the
  // purchase, and the frames that follow must not enable the button again.
  fixture.row->SetCurrentInfoUpdate({LevelItemType::Humans, "huts", "Stone.Beach"}, 3, 10, 10, 1.0, 1.0, "", 0.0f);
  fixture.w.Run(0.1);
  EXPECT_TRUE(fixture.row->IsDisable());
  EXPECT_FALSE(fixture.row->CanBuy());
  EXPECT_EQ(LabelText(fixture.row->Object(), "_priceUpgradable"), "MAX");
}

TEST(UpgradeRows, DiamondRowNeedsTheWholePriceInDiamonds) {
  // The price is 10, so these are the exact amount and one less.
  for (const int diamonds : {10, 9}) {
    // With no coins at all, a row that looked at the coins would refuse in both cases.
    LooseRow fixture(0.0);
    fixture.w.Game()->UpdateDiamonds(diamonds);
    // Set before the update, which settles the button at once: no frame is run before the checks.
    fixture.row->priceType = 1;
    fixture.row->SetCurrentInfoUpdate({LevelItemType::Humans, "huts", "Stone.Beach"}, 2, 1, 10, 1.0, 10.0, "", 0.0f);
    EXPECT_EQ(fixture.row->IsDisable(), diamonds < 10) << diamonds << " diamonds";
    EXPECT_EQ(fixture.row->CanBuy(), diamonds >= 10) << diamonds << " diamonds";
  }
}

// A location with one Humans line of ten levels, its row on the open tab.
struct HeldRow : ::testing::Test {
  HudWorld w;
  game::GroupController* line = nullptr;
  void SetUp() override {
    ASSERT_TRUE(w.Load({Controller({{"humansHandlers", {"hum"}}}), Line("hum", LevelItemType::Humans, {4, 6})}));
    w.Run(0.1);
    // The row has to be on the open tab, or the presses on its button would not reach it.
    w.Hud()->ChangeCurrentNavigationButton(1);
    w.Run(0.1);
    line = w.Get<game::GroupController>("hum");
    ASSERT_NE(w.Hud()->Row(1, 0), nullptr);
  }
};

TEST_F(HeldRow, HoldingBuysOnceAFrameUntilRefusedThenShakesNoMoney) {
  // Coins for a few levels, not for all ten.
  double coins = 0.0, price = line->GetCurrentPrice();
  // Adds up price * (1 + 1.3 + 1.69), which is 3.99 times the first price.
  for (int i = 0; i < 3; ++i) coins += price * std::pow(1.3, i);
  w.Game()->UpdateCoins(coins, false);
  UpgradeItemHandler* row = w.Hud()->Row(1, 0);
  ASSERT_TRUE(w.ui().Press("Row1_0/_buyButton"));
  int bought = line->currentLevel;
  EXPECT_EQ(bought, 1) << "the press buys at once";
  for (int frame = 0; frame < 30; ++frame) {
    const int before = line->currentLevel;
    // Worked out before the frame, because the frame spends the coins and moves the price. Coins
    // equal to the price still buy.
    const bool affordable = line->GetCurrentPrice() <= w.Game()->playerCoins();
    w.Frame();
    EXPECT_EQ(line->currentLevel, before + (affordable ? 1 : 0)) << "frame " << frame;
    bought += line->currentLevel - before;
    // The first refused frame ends the loop; the shake it caused is checked below.
    if (!affordable) break;
  }
  EXPECT_GE(bought, 2);
  EXPECT_LT(line->currentLevel, 10);
  EXPECT_GE(row->NoMoneyCount(), 1);
  const int shakes = row->NoMoneyCount();
  w.ui().Release("Row1_0/_buyButton");
  w.Run(0.2);
  EXPECT_EQ(row->NoMoneyCount(), shakes) << "a released button buys and shakes no more";
}

TEST_F(HeldRow, ATapBuysOneLevel) {
  w.Game()->UpdateCoins(1e9, false);
  EXPECT_TRUE(w.ui().Click("Row1_0/_buyButton"));
  // Twelve more frames with plenty of coins would show a button that went on buying after its
  // release.
  w.Run(0.2);
  EXPECT_EQ(line->currentLevel, 1);
}

TEST_F(HeldRow, NewLevelPlaysWhenAPurchaseReachesTheRowsTarget) {
  w.Game()->UpdateCoins(1e12, false);
  UpgradeItemHandler* row = w.Hud()->Row(1, 0);
  int newLevels = 0;
  for (int i = 0; i < 10; ++i) {
    // Read before the purchase, so the new level is compared with the target the row had when it
    // was bought.
    const int target = row->MaxLevel();
    const int before = row->Level();
    // Calls the row's purchase directly, without the button, so each pass buys exactly one level.
    row->UpdateItem();
    ASSERT_EQ(row->Level(), before + 1) << "purchase " << i;
    const bool reached = row->Level() == target;
    if (reached) ++newLevels;
    EXPECT_EQ(row->NewLevelCount(), newLevels) << "purchase " << i << " reached " << row->Level() << " of " << target;
    w.Frame();
  }
  // Also proves that the loop did reach a target; without it, counts that stayed at zero would
  // agree all the way.
  EXPECT_EQ(newLevels, 1) << "only the purchase that reached the target";
}

}  // namespace

namespace {

TEST(UpgradeRowLanguage, NameIncomeAndLevelFollowALanguageChange) {
  LooseRow fixture(0.0);
  UpgradeItemHandler& row = *fixture.row;
  row.SetCurrentInfoUpdate({LevelItemType::Humans, "huts", "Stone.Beach"}, 2, 3, 10, 5.0, 50.0, "", 0.0f);
  EXPECT_EQ(LabelText(row.Object(), "_name"), "Beach");
  EXPECT_EQ(LabelText(row.Object(), "_coinsPerSecondUpgradable"), "5/sec");
  // The labels must follow from this call alone: the row's data is not set again and no frame is
  // run.
  ASSERT_TRUE(game::LocalizationManager::Of(fixture.w.world).SetLanguage("German"));
  // Shows that the German name really differs, so the next check can't pass on a label left as it
  // was.
  EXPECT_NE(LabelText(row.Object(), "_name"), "Beach");
  EXPECT_EQ(LabelText(row.Object(), "_name"), game::LocalizationManager::Of(fixture.w.world).Localize("Stone.Beach"));
  EXPECT_EQ(LabelText(row.Object(), "_currentLevel"),
            game::LocalizationManager::Of(fixture.w.world).Localize("Main.LvL") + " 3");
}

}  // namespace
