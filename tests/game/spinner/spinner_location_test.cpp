// The wheel in location 1, played through its controls: the HUD button with its badge, the
// wheel window and its counter, a spin that turns the drawn wheel, the reward window with the
// won sector's picture and amount, and its button that pays and closes.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/player_data.h"
#include "game/features/spinner/spinner_controller.h"
#include "game/features/spinner/spinner_reward_handler.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class SpinnerLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_TRUE(app.Start());
    // Two free spins waiting, so no video is needed.
    app.Prefs().SetInt("free_spins_count1", 2);
    ASSERT_TRUE(RunUntil([this] { return app.Scenes().ActiveSceneName() == "location1"; }, 12.0));
    // The black cover fades off the island before the HUD takes presses.
    for (int i = 0; i < 3 * 60; ++i) app.Frame(kFrame);
    spinner = game::SpinnerController::Instance();
    ASSERT_NE(spinner, nullptr);
  }

  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app.Frame(kFrame);
    }
    return done();
  }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app.World()); }

  game::GameApp app{{}};
  game::SpinnerController* spinner = nullptr;
};

TEST_F(SpinnerLocationTest, OpenSpinTakeTheRewardAndClose) {
  EXPECT_TRUE(Ui().IsVisible("SpinnerButton/Badge"));
  EXPECT_FALSE(Ui().IsVisible("SpinnerButton/Timer"));
  ASSERT_TRUE(Ui().Click("SpinnerButton"));
  app.Frame(kFrame);
  ASSERT_TRUE(Ui().IsVisible("SpinnerWindow"));
  EXPECT_EQ(Ui().TextOf("SpinsCount"), "Spins: 7/5");
  EXPECT_FALSE(Ui().IsVisible("SpinButton/AdIcon")) << "a free spin needs no video";

  engine::SceneObject* wheel = Ui().FindUiObject("WheelArea/Wheel");
  ASSERT_NE(wheel, nullptr);
  ASSERT_TRUE(Ui().Click("SpinButton"));
  EXPECT_TRUE(spinner->IsSpinning());
  EXPECT_EQ(Ui().TextOf("SpinsCount"), "Spins: 6/5");
  for (int i = 0; i < 30; ++i) app.Frame(kFrame);
  EXPECT_NE(wheel->LocalRotation().z, 0.0f) << "the drawn wheel turns";

  ASSERT_TRUE(RunUntil([this] { return Ui().IsVisible("SpinRewardWindow"); }, 8.0));
  game::SpinnerRewardHandler* won = spinner->CurrentReward();
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won, spinner->SectorUnderPointerNow());
  const auto* icon = Ui().FindControl<engine::Image>("RewardIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->SpriteName(), won->icon);
  EXPECT_EQ(Ui().TextOf("RewardCount").rfind("+", 0), 0u);

  const int32_t diamonds = game::PlayerData::Instance()->playerDiamonds();
  for (int i = 0; i < 18; ++i) app.Frame(kFrame);  // the card's pop-in
  ASSERT_TRUE(Ui().Click("SpinRewardWindow/PopupCard/Card/MainButton"));
  app.Frame(kFrame);
  EXPECT_FALSE(spinner->RewardPending());
  EXPECT_FALSE(Ui().IsVisible("SpinRewardWindow"));
  EXPECT_FALSE(Ui().IsVisible("SpinnerWindow"));
  if (won->_typeID == game::SpinnerRewardHandler::Diamonds)
    EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), diamonds + won->_rewardCount);
  EXPECT_EQ(game::EventCounters::Of(app.World()).Get("spins"), 1);
  // Paid once: the window's own wait running out afterwards pays nothing more.
  for (int i = 0; i < 3 * 60; ++i) app.Frame(kFrame);
  if (won->_typeID == game::SpinnerRewardHandler::Diamonds)
    EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), diamonds + won->_rewardCount);
  EXPECT_LE(game::EventCounters::Of(app.World()).Get("spinRewards"), 1);
}

}  // namespace
