// The stone-age location as authored: its chest, boat and surprise box are wired to their
// windows and popup, and a chest comes out, opens through popup 10 and pays its plain claim.
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/player_data.h"
#include "game/features/random_rewards/random_reward_controller.h"
#include "game/features/treasure/treasure_controller.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(LocationTreasure, TheAuthoredChestComesOutOpensAndPays) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app({.offline = true});  // no timed interstitial over the popup
  ASSERT_TRUE(app.Start());
  // Nor the review question: this player has answered it and the community card.
  app.Prefs().SetInt("review_question_state", 2);
  app.Prefs().SetInt("comunity_ads", 1);
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(kFrame);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  app.Frame(kFrame);

  game::UIPanelsController* panels = game::UIPanelsController::Instance();
  ASSERT_NE(panels, nullptr);
  EXPECT_NE(panels->Windows()[14].panel.Get(), nullptr) << "the treasure upgrade window";
  EXPECT_NE(panels->Windows()[15].panel.Get(), nullptr) << "the surprise box window";
  EXPECT_NE(panels->Popups()[10].panel.Get(), nullptr) << "the treasure reward popup";
  ASSERT_NE(game::RandomRewardController::Instance(), nullptr);
  EXPECT_EQ(game::RandomRewardController::Instance()->targetPositions().size(), 8u);

  engine::World& world = app.World();
  std::vector<game::SpecialRewardController*> treasures;
  world.FindAll(treasures);
  ASSERT_EQ(treasures.size(), 2u) << "the chest and the boat";
  game::SpecialRewardController* chest = treasures[0]->_isBoat ? treasures[1] : treasures[0];
  EXPECT_NE(treasures[0]->_isBoat, treasures[1]->_isBoat);

  // The chest's wait is 60..150 s.
  int frames = 0;
  for (; frames < 151 * 60 && !chest->IsChestOut(); ++frames) app.Frame(kFrame);
  ASSERT_TRUE(chest->IsChestOut());
  chest->OpenRewardedChest();
  for (int i = 0; i < 130; ++i) app.Frame(kFrame);
  ASSERT_TRUE(panels->IsPopupShown(10));
  const double before = game::PlayerData::Instance()->GetCurrentCoins();
  ASSERT_TRUE(engine::UiSystem::Get(world).Click("TreasureRewardPopup/PopupCard/Card/MainButton"));
  EXPECT_GT(game::PlayerData::Instance()->GetCurrentCoins(), before);
  EXPECT_EQ(game::EventCounters::Of(world).Get("chestsOpened"), 1);
  EXPECT_FALSE(chest->IsChestOut());
}

}  // namespace
