// hud_test.cpp - the HUD: counters following the wallet, the year, tabs and their scroll,
// badges, sorting, the fast-upgrade panel.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_transform.h"
#include "engine/pool/object_pool.h"
#include "game/core/find_below.h"
#include "game/core/upgrade_item_handler.h"
#include "game/ui/hud/year_text.h"
#include "tests/game/ui_hud/hud_world.h"

namespace {

using game::LevelItemType;
using test::Controller;
using test::HudWorld;
using test::Line;
using test::Part;
using test::json;

// ---- the year ------------------------------------------------------------------------------

TEST(YearText, TellsProgressAsAYearOfTheLocationsAge) {
  // The first two strings are the era marks; the other three are the age names for locations 1, 2
  // and 3.
  const game::AgeTexts ages{"BC", "AD", "Stone Age", "Roman Age", "Future Age"};
  struct Case {
    float value, max;
    int location;
    const char* text;
  };
  // The expected years are the age's span times value / max. In location 1, 1229 / 2 is an integer
  // division giving 614, 7000 * 614 / 1229 is 3497.15, and 10000 less that shows as 6503. Rome
  // spans 476 + 753 = 1229 years, so with a maximum of 1229 one step is one year, and half way is
  // 614.5 - 476 = 138.5, shown as 138. Location 9 has no age name and gives the bare number 476 -
  // 100 = 376.
  const Case cases[] = {
      // The stone age: BC from 10000 down to 3000, whatever the progress.
      {0, 1229, 1, "10000 BC, Stone Age"},  {1229, 1229, 1, "3000 BC, Stone Age"},
      {1229 / 2, 1229, 1, "6503 BC, Stone Age"}, {0, 0, 1, "10000 BC, Stone Age"},  // no levels: the start
      {5, 0, 1, "10000 BC, Stone Age"},     {NAN, 10, 1, "10000 BC, Stone Age"},
      // Rome: 476 BC down to the turn, then up to 753 AD.
      {0, 1229, 2, "476 BC, Roman Age"},    {475, 1229, 2, "1 BC, Roman Age"},
      {476, 1229, 2, "0 AD, Roman Age"},    {488, 1229, 2, "12 AD, Roman Age"},
      {50, 100, 2, "138 AD, Roman Age"},    {1229, 1229, 2, "753 AD, Roman Age"},
      // The future: AD from 2100 up.
      {0, 1229, 3, "2100 AD, Future Age"},  {1229, 1229, 3, "3329 AD, Future Age"},
      {100, 1229, 9, "376"},
  };
  // One string goes into all the calls, so text left from one case must not leak into the next.
  std::string text;
  for (const Case& c : cases)
    EXPECT_EQ(game::YearText(text, c.value, c.max, c.location, ages), c.text)
        << c.value << " of " << c.max << " in location " << c.location;
}

// ---- counters ------------------------------------------------------------------------------

struct Hud : ::testing::Test {
  HudWorld w;
  void SetUp() override {
    // Tabs 0, 1 and 2 get rows from these objects and tab 3 gets none, which the tab and badge
    // tests count on. The wallet starts with zero coins. If the load fails, the fatal assertion
    // keeps gtest from running the test body.
    ASSERT_TRUE(w.Load({Controller({{"LevelParts", {"p0", "p1", "p2", "p3", "p4"}},
                                     {"islandPartHandlers", {"isl"}},
                                     {"humansHandlers", {"hum"}},
                                     {"animalHandlers", {"ani"}}}),
                        Part("p0", 5), Part("p1", 5), Part("p2", 5), Part("p3", 5), Part("p4", 5),
                        Line("isl", LevelItemType::Island, {5}), Line("hum", LevelItemType::Humans, {5}),
                        Line("ani", LevelItemType::Animals, {5})}));
    // Six frames: enough to settle the HUD, yet short of the 0.5 s at which the controller makes
    // its first fast-upgrade offer.
    w.Run(0.1);
  }
  std::string Text(std::string_view path) { return w.ui().TextOf(path); }
  bool Shown(std::string_view path) {
    // A path that finds nothing counts as not shown, the same as an object switched off itself or
    // through a parent. An expected false therefore says more when the same path is also seen
    // true.
    engine::SceneObject* object = game::FindBelow(w.Hud()->Object(), path);
    return object && object->ActiveInHierarchy();
  }
};

// The counter alone: no controller whose income tick would tell the HUD of its own changes.
struct Counters : ::testing::Test {
  HudWorld w;
  void SetUp() override {
    // An empty object list still loads the wallet and the HUD, so the coin counter moves only when
    // a test calls it.
    ASSERT_TRUE(w.Load(json::array()));
    w.Run(0.1);
  }
};

TEST_F(Counters, CoinCounterCountsUpAndRestartsFromTheNewValue) {
  game::GameUI& hud = *w.Hud();
  // The arguments are the old amount and the change, not the old and new totals: this call counts
  // from 0 to 0 + 1000.
  hud.UpdateCoins(0.0, 1000.0);
  EXPECT_EQ(hud.ShownCoins(), 0.0) << "the count starts from the old value";
  w.Run(0.5);
  const double mid = hud.ShownCoins();
  EXPECT_GT(mid, 0.0);
  EXPECT_LT(mid, 1000.0);
  // A second change mid-count starts again from the value the controller passes.
  hud.UpdateCoins(1000.0, 500.0);
  EXPECT_EQ(hud.ShownCoins(), 1000.0);
  // 2.1 s is 126 frames, by which time the count must have ended exactly on its target.
  w.Run(2.1);
  EXPECT_EQ(hud.ShownCoins(), 1500.0);
  EXPECT_EQ(w.ui().TextOf("coinsCount"), "1.5K");
  // Counting down behaves the same.
  hud.UpdateCoins(1500.0, -1500.0);
  w.Run(2.1);
  EXPECT_EQ(w.ui().TextOf("coinsCount"), "0");
}

TEST_F(Counters, CoinCounterKeepsDoublePrecisionForHugeAmounts) {
  struct Case {
    double start, added;
  };
  // Past 2^24 single precision loses units; past 3.4e38 it is infinite.
  for (const Case c : {Case{16777217.0, 2.0}, Case{1e200, 3e199}, Case{1e300, 7e299}}) {
    // The same HUD serves all three amounts, so each call also has to restart a counter that has
    // finished an earlier count.
    game::GameUI& hud = *w.Hud();
    hud.UpdateCoins(c.start, c.added);
    // 16777217 is 2^24 + 1, which a float rounds to 16777216, so a start value that passed through
    // single precision fails here at once.
    EXPECT_EQ(hud.ShownCoins(), c.start);
    double last = c.start;
    // 130 frames are about 2.17 s, so the loop sees the whole count and some frames after its end,
    // where the value must hold still.
    for (int frame = 0; frame < 130; ++frame) {
      w.Frame();
      const double shown = hud.ShownCoins();
      ASSERT_TRUE(std::isfinite(shown)) << c.start;
      EXPECT_GE(shown, last) << c.start;  // counts up, never back
      last = shown;
    }
    // Exact equality is meant: the end has to be the double sum itself, not a blend that comes
    // close to it.
    EXPECT_EQ(hud.ShownCoins(), c.start + c.added);
    const std::string text = w.ui().TextOf("coinsCount");
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xE2\x88\x9E"), std::string::npos) << text;  // no infinity sign
  }
}

TEST(CounterStep, BlendsWithoutOverflowAndEndsOnTheTarget) {
  game::CountUp count;
  // The distance between the two ends is 3.4e308, more than a double can hold, so a blend that
  // first took target minus start would give infinity. The ends have to be weighted separately.
  count.Start(1.7e308, -1.7e308, 2.0f);
  // Ten steps of 0.1 s reach about the middle of the 2 s count, so it is still running.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::isfinite(count.Step(0.1f)));
  // A step far past the end must clamp to the target and stop the count, not carry on beyond it.
  EXPECT_EQ(count.Step(5.0f), -1.7e308);
  EXPECT_FALSE(count.running);
}

TEST_F(Hud, WalletCountsIncomeAndBadgeFollowTheController) {
  // No frame is run in this test, so the calls themselves have to write the labels.
  w.Game()->UpdateDiamonds(12);
  w.Game()->UpdateTickets(3);
  w.Game()->UpdateNoAdTickets(2);
  // The rate is also passed as an old value and a change: 1000 + 234 = 1234, shortened to 1.23K.
  w.Hud()->UpdateCoinsPerSeccound(1000.0, 234.0);
  w.Hud()->UpdateCoinsPerSeccoundMuliliper("X2", true);
  EXPECT_EQ(Text("diamondsCount"), "12");
  EXPECT_EQ(Text("ticketsCount"), "3");
  EXPECT_EQ(Text("noAdTicketsCount"), "2");
  EXPECT_EQ(Text("coinsPerSeccound"), "1.23K/sec");
  EXPECT_TRUE(Shown("coinsPerSeccoundMultiliper"));
  // The text is the same as before; the flag alone decides whether the multiplier is visible.
  w.Hud()->UpdateCoinsPerSeccoundMuliliper("X2", false);
  EXPECT_FALSE(Shown("coinsPerSeccoundMultiliper"));
}

TEST_F(Hud, YearLabelAndSliderShowTheProgress) {
  // A maximum of zero means no levels and must give the starting year, not a division by zero.
  w.Hud()->UpdateYear(0.0f, 0.0f);
  EXPECT_EQ(Text("_yearCount"), "10000 BC, Stone Age");
  w.Hud()->UpdateYear(10.0f, 10.0f);
  EXPECT_EQ(Text("_yearCount"), "3000 BC, Stone Age");
}

TEST_F(Hud, NotSavingNoticeShowsWhileTheStoreCannotWrite) {
  w.Run(1.0);
  EXPECT_FALSE(Shown("NotSavingNotice"));
  // Nothing tells the HUD of this switch. It has to ask the store by itself, and one second of
  // frames must be enough for it to notice, in both directions.
  w.store->saving = false;
  w.Run(1.0);
  EXPECT_TRUE(Shown("NotSavingNotice"));
  EXPECT_FALSE(w.ui().TextOf("NotSavingNotice").empty());
  w.store->saving = true;
  w.Run(1.0);
  EXPECT_FALSE(Shown("NotSavingNotice"));
}

// ---- tabs ----------------------------------------------------------------------------------

// Nothing in the game adds research rows: their tab shows only once one is added, and the
// second list opens on the collection tab meanwhile.
TEST_F(Hud, TheResearchTabHidesUntilAResearchRowExists) {
  w.Hud()->ChangeCurrentNavigationButton(5);
  w.Run(0.1);
  EXPECT_FALSE(Shown("_secondUpgradesNavigationButtons/0"));
  EXPECT_TRUE(Shown("_secondUpgradesNavigationButtons/1"));
  // The row arrives while the second list is already open, so the tab button has to appear without
  // another change of tab.
  w.Hud()->AddUpgradeItem(0, 7, game::GroupInfo{}, 0, 1, 10, 5, "Rewards from treasure");
  w.Run(0.1);
  EXPECT_TRUE(Shown("_secondUpgradesNavigationButtons/0"));
}

TEST_F(Hud, EachTabShowsOnlyItsRows) {
  EXPECT_EQ(w.Hud()->CurrentTab(), 0);
  EXPECT_EQ(w.Hud()->RowsOf(0).size(), 6u) << "five level parts and one island line";
  for (const auto* row : w.Hud()->RowsOf(0)) EXPECT_TRUE(row->Object().ActiveInHierarchy());
  // The click goes through the UI, which also checks that the tab's button is wired to the HUD.
  EXPECT_TRUE(w.ui().Click("_upgradesNavigationButtons/1"));
  w.Run(0.1);
  EXPECT_EQ(w.Hud()->CurrentTab(), 1);
  // A fatal check, because the next line indexes the first row.
  ASSERT_EQ(w.Hud()->RowsOf(1).size(), 1u);
  EXPECT_TRUE(w.Hud()->RowsOf(1)[0]->Object().ActiveInHierarchy());
  for (const auto* row : w.Hud()->RowsOf(0)) EXPECT_FALSE(row->Object().ActiveInHierarchy());
  // Rows are named after their tab and their place in it, so this is the first row of tab 1.
  EXPECT_TRUE(w.ui().IsVisible("Row1_0"));
}

TEST_F(Hud, TabsKeepTheirScroll) {
  auto* scroll = w.ui().FindControl<engine::ScrollView>("_scrollRect");
  ASSERT_NE(scroll, nullptr);
  // The scroll range comes from the laid-out sizes, so the layout must be brought up to date
  // before it is read.
  w.ui().UpdateLayout();
  ASSERT_GT(scroll->ScrollRange(), 0.0f) << "the Island tab's rows are taller than the list";
  // 1 is the top of the list, so 0.25 can't be mistaken for a list that was merely reset.
  scroll->SetNormalizedPosition(0.25f);
  w.Hud()->ChangeCurrentNavigationButton(1);
  w.Run(0.3);
  EXPECT_FLOAT_EQ(w.Hud()->SavedScroll(0), 0.25f);
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f) << "a tab opened the first time starts at the top";
  w.Hud()->ChangeCurrentNavigationButton(0);
  w.Run(0.3);
  EXPECT_NEAR(scroll->NormalizedPosition(), 0.25f, 1e-4f);
}

TEST_F(Hud, BadgesShowAffordableTabsButNotTheSelectedOne) {
  // Tabs 1 and 2 are opened first and tab 0 last, which leaves tab 0 as the selected one for the
  // checks below.
  w.Hud()->ChangeCurrentNavigationButton(1);
  w.Hud()->ChangeCurrentNavigationButton(2);
  w.Hud()->ChangeCurrentNavigationButton(0);
  w.Game()->UpdateCoins(1e9, false);
  // Asks for the badges now instead of waiting for the next 3 second look.
  w.Hud()->UpdateIndicators();
  EXPECT_FALSE(Shown("_indicators/0")) << "the open tab's own badge stays hidden";
  EXPECT_TRUE(Shown("_indicators/1"));
  EXPECT_TRUE(Shown("_indicators/2"));
  EXPECT_FALSE(Shown("_indicators/3")) << "no rows, nothing to buy";
  EXPECT_FALSE(Shown("_indicators/5"));
  // Badges are looked at every 3 seconds; a poorer wallet clears them then.
  w.Game()->UpdateCoins(-w.Game()->playerCoins(), false);
  w.Run(3.1);
  EXPECT_FALSE(Shown("_indicators/1"));
}

TEST_F(Hud, SortingMovesRowsIntoTheirStateContainers) {
  for (const auto* row : w.Hud()->RowsOf(0)) {
    const std::string& parent = row->Object().Parent()->Name();
    switch (row->StateId()) {
      case 0: EXPECT_EQ(parent, "_closeItemsList"); break;
      case 1: EXPECT_EQ(parent, "_disableItemsList"); break;
      case 2: EXPECT_EQ(parent, "_openItemsList"); break;
      // States 3 and 4 share one container.
      default: EXPECT_EQ(parent, "_buyedList"); break;
    }
  }
}

TEST_F(Hud, SortingOffLeavesRowsWhereTheyAre) {
  game::GameUI& hud = *w.Hud();
  hud._needSorting = false;
  for (auto* row : hud.RowsOf(0)) {
    // Remembered before the state changes, since the parent is the only thing compared.
    const engine::SceneObject* parent = row->Object().Parent();
    for (const int state : {0, 1, 2, 3, 4}) {
      hud.ChangeItemState(row->Object(), state);
      EXPECT_EQ(row->Object().Parent(), parent);
    }
  }
  // The same calls move the row once sorting is on, which shows that the flag held it back above.
  hud._needSorting = true;
  game::UpgradeItemHandler* row = hud.RowsOf(0).front();
  hud.ChangeItemState(row->Object(), 2);
  EXPECT_EQ(row->Object().Parent()->Name(), "_openItemsList");
  hud.ChangeItemState(row->Object(), 7);  // not a state: stays
  EXPECT_EQ(row->Object().Parent()->Name(), "_openItemsList");
  hud.ChangeItemState(row->Object(), 4);
  EXPECT_EQ(row->Object().Parent()->Name(), "_buyedList");
}

// ---- fast upgrade --------------------------------------------------------------------------

TEST_F(Hud, FastPanelShowsWhenThePriceEqualsTheCoins) {
  game::FastUpdateOffer offer;
  offer.available = true;
  offer.info = {LevelItemType::Humans, "huts", "Stone.Beach"};
  offer.currentlevel = 2;
  offer.nextVisualLevel = 5;
  // The panel compares this price with the sum of the two amounts given to CheckFastUpdate: 10 + 0
  // is short, 40 + 10 meets it exactly and shows the panel, 49 + 0 hides it again. No frame is run
  // here, so the controller's own offer can't replace this one.
  offer.price = 50.0;
  game::GameUI& hud = *w.Hud();
  hud.ChangeCurrentFastUpdate(offer);
  auto* panel = game::FindBelow(hud.Object(), "FastUpgrade")->GetComponent<engine::Animator>();
  hud.CheckFastUpdate(10.0, 0.0);
  EXPECT_EQ(panel->CurrentState(0), "Hide");
  hud.CheckFastUpdate(40.0, 10.0);
  EXPECT_EQ(panel->CurrentState(0), "Show");
  hud.CheckFastUpdate(49.0, 0.0);
  EXPECT_EQ(panel->CurrentState(0), "Hide");
  EXPECT_EQ(Text("FastUpgrade/_priceUpgradable"), "50");
  EXPECT_EQ(Text("FastUpgrade/_currentLevel"), "Lvl 2");
  hud.NullFastUpdate();
  // Clearing the offer resets the name as well as the price, so nothing of the old offer stays on
  // the panel.
  EXPECT_EQ(Text("FastUpgrade/_nameUpgradable"), "Nothing :)");
  EXPECT_EQ(hud.FastUpgradePrice(), 0.0);
}

TEST_F(Hud, HoldingTheFastButtonBuysThroughTheController) {
  w.Game()->UpdateCoins(1e9, false);
  w.Run(1.0);  // the first offer comes 0.5 s after the start
  // Taken after the wait, so that the difference below holds only what the button bought.
  const int before = w.Game()->PurchaseCount();
  ASSERT_TRUE(w.ui().Press("_fastUpgradeButton"));
  for (int i = 0; i < 3; ++i) w.Frame();
  w.ui().Release("_fastUpgradeButton");
  EXPECT_EQ(w.Game()->PurchaseCount(), before + 4) << "the press buys, then one purchase a frame while held";
}

TEST_F(Hud, TapButtonPaysThroughTheControllerAndPopsTheAmount) {
  const double before = w.Game()->playerCoins();
  EXPECT_TRUE(w.ui().Click("clikerIcon"));
  w.Run(0.1);
  EXPECT_GT(w.Game()->playerCoins(), before);
  // The pop-up shows what this one tap paid: a single coin, as nothing has been upgraded yet.
  EXPECT_EQ(Text("currentClickerCoins"), "+1");
}

TEST_F(Hud, FlyingCoinArcsToItsCounterWhichBouncesWhenItLands) {
  engine::SceneObject* flying = game::FindBelow(w.Hud()->Object(), "FlyingIcons");
  ASSERT_NE(flying, nullptr);
  w.Hud()->FlyCoin();
  ASSERT_EQ(flying->Children().size(), 1u);
  // The pointer is still used after the landing, which works because the icon is switched off and
  // kept in the pool, not destroyed.
  engine::SceneObject* coin = flying->Children().front();
  // Screen positions are read from the layout, so it is refreshed before each reading.
  w.ui().UpdateLayout();
  const glm::vec2 start = engine::UiTransform::Of(*coin).ScreenPosition();
  const glm::vec2 target = engine::UiTransform::Of(*game::FindBelow(w.Hud()->Object(), "coinsCount")).ScreenPosition();
  auto* counter = game::FindBelow(w.Hud()->Object(), "coinsCount")->GetComponent<engine::Animator>();
  // 21 frames catch the coin in flight; the 24 that follow take it past its landing.
  w.Run(0.35);
  w.ui().UpdateLayout();
  const glm::vec2 middle = engine::UiTransform::Of(*coin).ScreenPosition();
  EXPECT_LT(glm::distance(middle, target), glm::distance(start, target)) << "on its way";
  EXPECT_TRUE(coin->ActiveInHierarchy());
  w.Run(0.4);
  EXPECT_FALSE(coin->ActiveInHierarchy()) << "landed";
  EXPECT_EQ(counter->CurrentState(0), "AddCoins");
  // The icon goes back to the pool and is taken again for the next coin.
  w.Run(2.0);
  w.Hud()->FlyCoin();
  w.Hud()->FlyCoin();
  // Two coins in the air need two icons. A third object would mean that the landed one was not
  // taken again.
  EXPECT_LE(w.world.FindService<engine::ObjectPool>()->ObjectCount(), 2u);
}

}  // namespace
