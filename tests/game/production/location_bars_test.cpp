// Location 1 as authored: every hand-collected group that has a level carries its own bar,
// fills it over its cycle and pays one batch when it is collected.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/full_location.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/core/group_handler.h"
#include "game/features/production/production_bars_controller.h"
#include "game/features/production/production_ui_handler.h"

namespace {

// Plays the full location 1 until production has run its course, then collects from each
// hand-collected group and compares the purse. The groups are picked first, by level and by not
// collecting automatically, and the controller must have exactly one bar for each. Frames then run
// past the longest cycle, after which the bars are asked for by group and tapped one by one.
TEST(LocationBars, EveryHandCollectedGroupWithALevelEarnsThroughItsOwnBar) {
  engine::LogCapture log;
  game::GameApp app({});
  ASSERT_TRUE(bench::LoadFullLocation(app));
  engine::World& world = app.World();
  auto* controller = world.FindFirst<game::ProductionBarsController>(true);
  ASSERT_NE(controller, nullptr) << "location 1 has its bars' controller";

  std::vector<game::GroupHandler*> groups;
  world.FindAll(groups, true);
  std::vector<game::GroupHandler*> handCollected;
  for (game::GroupHandler* group : groups)
    if (!group->autoCollect && group->currentLevel > 0) handCollected.push_back(group);
  ASSERT_GE(handCollected.size(), 6u) << "Shamans, Fish and Caves, two groups each";
  EXPECT_EQ(controller->BarCount(), handCollected.size()) << "automatic groups get no bar";

  // A batch is waiting on every bar once its longest cycle has passed.
  float longest = 0.0f;
  for (const game::GroupHandler* group : handCollected) longest = std::max(longest, group->productionSpeed);
  // One second beyond the slowest group: a longest cycle of 10 seconds gives 660 frames.
  for (int frame = 0; frame < static_cast<int>((longest + 1.0f) * 60.0f); ++frame) app.Frame(bench::kFrame);

  std::set<std::string> names;
  game::GameController* game = game::GameController::Instance();
  for (game::GroupHandler* group : handCollected) {
    SCOPED_TRACE(group->Object().Name());
    game::ProductionUIHandler* bar = controller->BarOf(*group);
    ASSERT_NE(bar, nullptr);
    // Inserting a name already in the set reports false, which exposes two groups sharing one bar
    // or one name.
    EXPECT_TRUE(names.insert(bar->Object().Name()).second) << "each bar has a name of its own";
    EXPECT_TRUE(bar->IsWaitingForTap());
    // Read straight before the tap with no frame between, so income from other groups can't blur
    // the difference.
    const double before = game->playerCoins();
    bar->TakeReward(true);
    EXPECT_DOUBLE_EQ(game->playerCoins(), before + group->GetCurrentCurrencyTake());
    // Without this, a group that pays nothing would pass the comparison above.
    EXPECT_GT(group->GetCurrentCurrencyTake(), 0.0);
  }
}

}  // namespace
