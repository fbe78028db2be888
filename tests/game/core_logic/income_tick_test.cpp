// The income tick against uneven frames: whatever the frames, every second begun is paid once.
#include <gtest/gtest.h>

#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

TEST(IncomeTick, LongFramesPayEverySecondTheyCoverAndKeepTheRest) {
  test::EconomyWorld w;
  ASSERT_TRUE(w.Load(test::json::array({test::Controller({})}).dump()));
  game::GameController* game = w.Game();
  game->UpdateCoinsPerSeccond(10.0);

  struct Step {
    double frame;  // seconds of this frame
    double coins;  // held after it
  } steps[] = {
      {1.0 / 60.0, 10.0},  // the first second is paid as it begins
      {3.5, 40.0},         // seconds 2, 3 and 4 begin inside the long frame
      {0.25, 40.0},        // the rest of the fourth second
      {0.25, 50.0},        // the fifth begins
      {10.0, 150.0},
  };
  for (const Step& step : steps) {
    w.world.Step(step.frame);
    EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), step.coins) << "after a frame of " << step.frame << " s";
  }

  game->doubleMoney = true;  // the long frame's seconds are doubled too
  w.world.Step(2.0);
  EXPECT_DOUBLE_EQ(w.Wallet()->GetCurrentCoins(), 190.0);
}

}  // namespace
