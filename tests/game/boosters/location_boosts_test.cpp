// Location 1 as the player meets it: the boost tab's rows, a tap after the tap booster, the
// add-minutes button and its countdown, and a time travel from the HUD's button to the coins,
// all pressed through the interface.
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/core/upgrade_item_handler.h"
#include "game/features/boosters/game_boost_handler.h"
#include "game/features/time_travel/time_travel_controller.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each test starts a whole GameApp of its own and drives it frame by frame at a fixed 1/60 s, so
// waits are simulated time, not real time. A failed ASSERT in SetUp keeps the test body from
// running.
class LocationBoosts : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_TRUE(app_.Start());
    // Waits at most 900 frames, 15 simulated seconds, for a GameController to exist. Without the
    // limit a failed load would hang here; with it, the scene check below reports the failure.
    for (int frame = 0; frame < 15 * 60 && !game::GameController::Instance(); ++frame) app_.Frame(kFrame);
    ASSERT_EQ(app_.Scenes().ActiveSceneName(), "location1");
    Run(3.0);  // the black cover lifts
  }
  void TearDown() override { engine::Log::SetStandardErrorEnabled(true); }

  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a quotient such as 119.999 for 2.0 s still gives
    // 120 frames.
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame + 0.5); ++frame) app_.Frame(kFrame);
  }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app_.World()); }
  // Clicks a shown control and lets a frame pass.
  void Click(const std::string& path) {
    // An ASSERT here returns from Click only; the calling test goes on after the recorded failure.
    ASSERT_TRUE(Ui().IsVisible(path)) << path;
    ASSERT_TRUE(Ui().Click(path)) << path;
    app_.Frame(kFrame);
  }
  game::GameController& Game() { return *game::GameController::Instance(); }

  game::GameApp app_{{}};
};

TEST_F(LocationBoosts, TheBoostTabShowsTheBoostersAndTheTapBoosterPaysEveryTap) {
  EXPECT_FALSE(Ui().IsVisible("Row5_0"));
  Game().UpdateCoins(1e5, false);
  Click("_upgradesNavigationButtons/5");
  for (const char* row : {"Row5_0", "Row5_1", "Row5_2"}) EXPECT_TRUE(Ui().IsVisible(row)) << row;
  EXPECT_FALSE(Ui().IsVisible("Row0_0"));
  EXPECT_EQ(Ui().TextOf("Row5_2/_buyButton/_priceUpgradable"), "2.5K");
  EXPECT_EQ(Ui().TextOf("Row5_1/_coinsPerSecondUpgradable"), "Limit: 01:00:00");

  // The payout is compared with its value before the purchase, so the test doesn't depend on the
  // level table's numbers.
  const int32_t before = game::GameBoostHandler::Instance()->GetBooseterInfo(2);
  Click("Row5_2/_buyButton");
  const int32_t tap = game::GameBoostHandler::Instance()->GetBooseterInfo(2);
  EXPECT_GT(tap, before);
  EXPECT_EQ(Ui().TextOf("currentClickerCoins"), "+" + std::to_string(tap));
  const double coins = Game().playerCoins();
  Click("clikerIcon");
  EXPECT_DOUBLE_EQ(Game().playerCoins(), coins + tap);

  Click("_upgradesNavigationButtons/0");
  EXPECT_FALSE(Ui().IsVisible("Row5_0"));
}

TEST_F(LocationBoosts, TheAddMinutesButtonStartsTheCountdownAndOffersTheExtension) {
  // One ticket for the start and one for the extension, so neither press needs a video.
  Game().UpdateNoAdTickets(2);
  EXPECT_FALSE(Ui().IsVisible("DoubleMoneyTimer"));
  EXPECT_EQ(Ui().TextOf("DoubleMoneyButton"), "add 5 mins");
  Click("DoubleMoneyButton");
  EXPECT_TRUE(Game().doubleMoney);
  EXPECT_TRUE(Ui().IsVisible("DoubleMoneyTimer"));
  EXPECT_EQ(Ui().TextOf("DoubleMoneyTimer/Time"), "05:00");
  EXPECT_EQ(Ui().TextOf("DoubleMoneyButton"), "add 15 mins");
  Run(2.0);
  // The text rounds up: about 2.02 s have passed, counting the frame inside Click, and the 297.98
  // s left read 04:58.
  EXPECT_EQ(Ui().TextOf("DoubleMoneyTimer/Time"), "04:58");
  Click("DoubleMoneyButton");
  EXPECT_FALSE(Ui().IsVisible("DoubleMoneyButton"));  // stretched once: nothing more to add
  // The extension raises the total length from 300 to 1200 s and keeps the start: 1200 less about
  // 2.03 s reads 19:58, not a fresh 20:00.
  EXPECT_EQ(Ui().TextOf("DoubleMoneyTimer/Time"), "19:58");
}

TEST_F(LocationBoosts, ATimeTravelFromTheHudButtonPaysItsCoins) {
  Game().UpdateDiamonds(30);
  Game().UpdateCoins(6000.0, true);  // income, so the island has a best rate to pay from
  Run(3.0);
  const double rate = Game().GetProductionCoinsPerSecond(true);
  // With a rate of zero the payout comparison below would hold as 0 == 0 and prove nothing.
  ASSERT_GT(rate, 0.0);
  Click("TimeTravelButton");
  ASSERT_TRUE(Ui().IsVisible("TimeTravelItem2/BuyButton"));
  EXPECT_EQ(Ui().TextOf("TimeTravelItem2/Time"), "4 h");
  Click("TimeTravelItem2/BuyButton");
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), 10);
  EXPECT_TRUE(Ui().IsVisible("time_travel_travel"));
  // The extra 0.1 s, six frames, carries the run clearly past the end of the travel.
  Run(game::TimeTravelController::kTravelSeconds + 0.1);
  ASSERT_TRUE(Ui().IsVisible("time_travel_result"));
  const double payout = game::TimeTravelController::Instance()->Coins();
  // 14400 is the item's 4 h in seconds, paid at the rate read before the travel began.
  EXPECT_DOUBLE_EQ(payout, rate * 14400 * Game().globalCostMultiliper);
  // Read only now, so coins earned during the travel don't count towards the payout.
  const double coins = Game().playerCoins();
  Click("TakeButton");
  EXPECT_DOUBLE_EQ(Game().playerCoins(), coins + payout);
  EXPECT_FALSE(Ui().IsVisible("time_travel_result"));
}

}  // namespace
