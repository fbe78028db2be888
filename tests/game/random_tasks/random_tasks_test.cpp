// The random tasks: the sequence of upgrade and counting goals, the switch to random mode for
// good, counting only the current kind, claims that re-check completion, the pool draw that
// reaches every kind, the saved keys, and the window in location 1.
#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/random/random.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/button.h"
#include "game/core/event_handler.h"
#include "game/features/random_tasks/random_tasks_handler.h"
#include "game/features/random_tasks/register_random_tasks_components.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"
#include "tests/game/tasks/tasks_game.h"

namespace {

using game::RandomTaskInfo;
using game::RandomTaskObjectType;
using game::RandomTasksHandler;
using test::json;

// `extra` is merged last, so a caller can add keys such as `id` or `canRewardCollect` to the
// common ones. Counting(3, 2, 5, {{"id", 1}}) is the sequence's goal of two boats for 5 diamonds.
json Counting(int kind, int needed, int reward, json extra = json::object()) {
  json task = {{"randomTaskObjectType", kind}, {"neededLevel", needed}, {"rewardDiamond", reward},
               {"description", "Test.Count"}};
  test::Merge(task, extra);
  return task;
}

// A location with one line "a" and the handler "rt" of location 1. The sequence: 0 line a to
// 2, 1 two boats, 2 line a to 4 (a golden chest under the same id), 3 missing, 4 a surprise box.
// The pool: one task of each kind, the surprise box once only.
struct RandomTasksWorld {
  // The component type has to be registered before Load, which builds "rt" from its type name.
  // Saved keys must be in the store before this call too, because the handler takes up its state
  // while starting.
  bool Start() {
    game::RegisterRandomTasksComponents(*w.world.FindService<engine::ComponentRegistry>());
    // `_tasks` and `_additionTasks` share one numbering by id, and the 1 in `_currentLevelIndex`
    // ends the saved keys, as in `isRandomTask1`. The rewards all differ, so a diamond total tells
    // which goals were paid: 3, 5, 4 and 6 make 18, while the chest hidden under id 2 would add 9.
    json handler = {{"type", "RandomTasksHandler"},
                    {"_currentLevelIndex", 1},
                    {"_tasks", json::array({{{"groupController", "a"}, {"id", 0}, {"neededLevel", 2}, {"rewardDiamond", 3}},
                                            {{"groupController", "a"}, {"id", 2}, {"neededLevel", 4}, {"rewardDiamond", 4}}})},
                    {"_additionTasks", json::array({Counting(3, 2, 5, {{"id", 1}}), Counting(1, 1, 9, {{"id", 2}}),
                                                    Counting(4, 1, 6, {{"id", 4}})})},
                    {"_randomTasks", json::array({Counting(0, 1, 1), Counting(1, 1, 1), Counting(2, 1, 1), Counting(3, 1, 1),
                                                  Counting(4, 1, 1, {{"canRewardCollect", true}})})}};
    return w.Load(json::array({test::Controller({{"enviromentHandlers", {"a"}}}),
                               test::Line("a", game::LevelItemType::Enviroment, {10, 10}),
                               {{"id", "rt"}, {"components", {handler}}}})
                      .dump());
  }
  // Looks the handler up on each call and dereferences it, so Start must have succeeded first.
  RandomTasksHandler& Tasks() { return *w.Get<RandomTasksHandler>("rt"); }
  // Writes the level straight into the line, with no purchase and no frame run. A goal that
  // completes right after this call was judged by the level as it stands at the question.
  void Level(int level) { w.Get<game::GroupController>("a")->currentLevel = level; }
  int32_t Diamonds() { return w.Wallet()->playerDiamonds(); }
  game::EventHandler& Events() { return game::EventHandler::Of(w.world); }
  int64_t Claimed() { return game::EventCounters::Of(w.world).Get("randomTasksClaimed"); }

  test::EconomyWorld w;
};

// The world is a plain struct beside the fixture so that a table test can build a new one for each
// case.
class RandomTasks : public ::testing::Test, public RandomTasksWorld {};

TEST_F(RandomTasks, TheSequenceRunsByIdAndClaimsOnlyWhatIsComplete) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Tasks().IsRandomTask());
  EXPECT_EQ(Tasks().CurrentTask(), 0);
  // The argument doesn't name the task to go to: the same call with 0 leads on to ids 1, 2 and 4
  // below. It claims the current task if that is complete, and otherwise leaves everything as it
  // was.
  Tasks().SetCurrentTask(0);
  EXPECT_EQ(Tasks().CurrentTask(), 0) << "an unfinished goal is not claimed";
  EXPECT_EQ(Diamonds(), 0);

  Level(2);
  ASSERT_TRUE(Tasks().IsCurrentComplete());
  Tasks().SetCurrentTask(0);
  EXPECT_EQ(Tasks().CurrentTask(), 1);
  EXPECT_EQ(Diamonds(), 3);

  // Task 1 counts boats, and nothing else.
  Events().OnBoatRewardEvent();
  // One boat of the two needed has been counted. A handler that ignored the kind would stand at 3
  // after these events and let the claim below through.
  Events().OnGoldenChestRewardEvent();
  Events().OnRandomMoneyRewardEvent();
  EXPECT_EQ(Tasks().Counter(), 1);
  // No frame has run since the event, so the count is stored as part of counting it.
  EXPECT_EQ(w.Store().GetInt("_currentRandomTaskCounter1", 0), 1);
  Tasks().SetCurrentTask(0);
  EXPECT_EQ(Tasks().CurrentTask(), 1);
  Events().OnBoatRewardEvent();
  Tasks().SetCurrentTask(0);
  EXPECT_EQ(Tasks().CurrentTask(), 2);
  EXPECT_EQ(Tasks().Counter(), 0) << "each task counts from nothing";
  // 3 for the upgrade and 5 for the boats; the refused claims paid nothing.
  EXPECT_EQ(Diamonds(), 8);

  // Id 2 is the upgrade goal: the chest under the same id neither counts nor completes it.
  Events().OnGoldenChestRewardEvent();
  EXPECT_FALSE(Tasks().IsCurrentComplete());
  // Level 4 pays the upgrade's 4 diamonds, 8 + 4 = 12. Paying the chest instead would give 17.
  Level(4);
  Tasks().SetCurrentTask(0);
  EXPECT_EQ(Tasks().CurrentTask(), 4) << "the missing id 3 is stepped over";
  EXPECT_EQ(Diamonds(), 12);
  EXPECT_EQ(w.Store().GetInt("_currentRandomTask1", -1), 4);

  // The last sequence goal needs one box and pays 6, so 12 + 6 = 18. With no id after 4 the claim
  // also turns random mode on.
  Events().OnSurpriseBoxEvent();
  Tasks().SetCurrentTask(0);
  EXPECT_TRUE(Tasks().IsRandomTask()) << "past the last id";
  EXPECT_EQ(w.Store().GetInt("isRandomTask1", 0), 1);
  EXPECT_EQ(Tasks().CurrentTask(), 0) << "id 5 is past the pool's end";
  EXPECT_EQ(Diamonds(), 18);
  // Ids 0, 1, 2 and 4: refused claims and the skipped id 3 aren't counted.
  EXPECT_EQ(Claimed(), 4);
}

TEST_F(RandomTasks, RandomModeCountsOnlyThePoolTasksKindAndStaysRandom) {
  // Pool task 1 counts golden chests; the sequence's task of id 1 counts boats, which must
  // not count here.
  w.Store().SetInt("isRandomTask1", 1);
  // In random mode this number is an index into the pool, no longer a sequence id.
  w.Store().SetInt("_currentRandomTask1", 1);
  ASSERT_TRUE(Start());
  Events().OnBoatRewardEvent();
  EXPECT_EQ(Tasks().Counter(), 0);
  Events().OnGoldenChestRewardEvent();
  ASSERT_TRUE(Tasks().IsCurrentComplete());
  std::set<int32_t> seen;
  // The first round starts with its task already complete, and the golden chest sent below takes
  // the counter to 2 of 1. The claim must still go through, so completion means reaching the
  // needed number, not matching it.
  for (int claim = 0; claim < 40; ++claim) {
    ASSERT_TRUE(Tasks().IsRandomTask());
    const int32_t task = Tasks().CurrentTask();
    ASSERT_GE(task, 0);
    ASSERT_LT(task, 5);
    seen.insert(task);
    // Complete it with its own kind, then claim.
    switch (static_cast<RandomTaskObjectType>(task)) {
      case RandomTaskObjectType::asterix: Events().OnRandomMoneyRewardEvent(); break;
      case RandomTaskObjectType::goldenChest: Events().OnGoldenChestRewardEvent(); break;
      case RandomTaskObjectType::silverChest: Events().OnSilverChestRewardEvent(); break;
      case RandomTaskObjectType::boat: Events().OnBoatRewardEvent(); break;
      case RandomTaskObjectType::surpriseBox: Events().OnSurpriseBoxEvent(); break;
    }
    Tasks().SetCurrentTask(0);
    // A refused claim would leave the same index, so this also shows that the claim was accepted.
    EXPECT_NE(Tasks().CurrentTask(), task) << "the task just claimed is not drawn again at once";
  }
  EXPECT_EQ(seen.size(), 5u) << "every kind comes up, the surprise box too";
  // The last number of the key is the pool index: 4 is the surprise box, the one task that can be
  // claimed only once. Its claim is saved so that later draws leave it out.
  EXPECT_EQ(w.Store().GetInt("random_random_taskid1_4", 0), 1);
  EXPECT_EQ(Claimed(), 40);
  w.Run(3.0);  // the checks every second keep it random
  EXPECT_TRUE(Tasks().IsRandomTask());
}

TEST_F(RandomTasks, SavedStateIsReadBackAndABadPoolIndexStartsAtTheFirst) {
  const struct {
    const char* what;
    int current, counter;
    int expectedTask;
    bool complete;
  } cases[] = {
      {"a counted pool task", 3, 1, 3, true},
      {"no progress yet", 2, 0, 2, false},
      {"an index past the pool", 99, 0, 0, false},
      {"a negative index", -7, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The saved keys are read at the start, so each case needs a world of its own, filled before
    // Start.
    RandomTasksWorld fresh;
    fresh.w.Store().SetInt("isRandomTask1", 1);
    fresh.w.Store().SetInt("_currentRandomTask1", c.current);
    // Pool task 3 needs one boat, so a saved counter of 1 makes it complete with no new event.
    fresh.w.Store().SetInt("_currentRandomTaskCounter1", c.counter);
    ASSERT_TRUE(fresh.Start());
    EXPECT_EQ(fresh.Tasks().CurrentTask(), c.expectedTask);
    EXPECT_EQ(fresh.Tasks().IsCurrentComplete(), c.complete);
    // The corrected index is written back: after 99 or -7 the store holds 0, not the bad value.
    EXPECT_EQ(fresh.w.Store().GetInt("_currentRandomTask1", -1), c.expectedTask);
  }
}

TEST(RandomTaskDraw, ReachesEveryKindAndNeverAClaimedOnceOnlyTask) {
  std::vector<RandomTaskInfo> pool(7);
  // Index 0 is the current task and 6 is used up, which leaves indices 1 to 5 with kinds 1, 2, 3,
  // 4 and 1. Kind 3 is reachable only through index 3, and kind 1 through both 1 and 5.
  const std::array<int, 7> kinds = {0, 1, 2, 3, 4, 1, 3};
  for (size_t i = 0; i < pool.size(); ++i) pool[i].randomTaskObjectType = static_cast<RandomTaskObjectType>(kinds[i]);
  pool[6].canRewardCollect = true;
  pool[6].isRewardCollect = true;  // claimed once-only: never again
  pool[5].isRewardCollect = true;  // claimed but repeatable
  engine::Random random(11);
  std::array<int, game::kRandomTaskObjectTypes> byKind{};
  for (int draw = 0; draw < 2000; ++draw) {
    const int32_t index = RandomTasksHandler::DrawPoolTask(pool, 0, random);
    ASSERT_GE(index, 1) << "not the current task, not out of the pool";
    ASSERT_LT(index, 6) << "never the claimed once-only task";
    ++byKind[kinds[static_cast<size_t>(index)]];
  }
  // An even draw over the five eligible tasks would give about 400 each to kinds 2, 3 and 4 and
  // 800 to kind 1. The bound of 300 leaves room for chance but fails if a kind hardly ever comes
  // up.
  for (int kind = 1; kind < game::kRandomTaskObjectTypes; ++kind) EXPECT_GT(byKind[kind], 300) << "kind " << kind;
  EXPECT_EQ(byKind[0], 0) << "the only coin-bubble task is the current one";

  // Nothing else eligible: the current task again, else none.
  std::vector<RandomTaskInfo> one(2);
  one[1].canRewardCollect = one[1].isRewardCollect = true;
  EXPECT_EQ(RandomTasksHandler::DrawPoolTask(one, 0, random), 0);
  one[0].canRewardCollect = one[0].isRewardCollect = true;
  EXPECT_EQ(RandomTasksHandler::DrawPoolTask(one, 0, random), -1);
  EXPECT_EQ(RandomTasksHandler::DrawPoolTask({}, -1, random), -1);
}

TEST(RandomTaskKeys, PoolKeysKeepLocationsApart) {
  // Without the separator between the two numbers, location 1 with task 12 and location 11 with
  // task 2 would both end in 112 and share one saved claim.
  EXPECT_EQ(RandomTasksHandler::PoolKey(1, 12), "random_random_taskid1_12");
  EXPECT_EQ(RandomTasksHandler::PoolKey(11, 2), "random_random_taskid11_2");
  EXPECT_NE(RandomTasksHandler::PoolKey(1, 12), RandomTasksHandler::PoolKey(11, 2));
}

// ---- the window in location 1 -------------------------------------------------------------------

TEST(RandomTasksWindow, TheBadgeLeadsToTheChallengeWhoseButtonClaimsOnlyWhenDone) {
  test::TasksGame game;
  ASSERT_TRUE(game.ReachLocation());
  // One level short, so neither badge may show yet.
  game.SetLevel("gatherers", 2);  // the first challenge: Gatherers to level 3
  game.Run(2.5);
  EXPECT_FALSE(game.Shown("TasksButton/RandomBadge"));
  ASSERT_TRUE(game.Ui().Click("TasksButton"));
  game.Run(0.3);
  EXPECT_FALSE(game.Shown("RandomTab/Badge"));
  ASSERT_TRUE(game.Ui().Click("RandomTab"));
  game.Run(0.3);
  ASSERT_TRUE(game.Shown("RandomTasksWindow"));
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Description"), "Upgrade Gatherers to level 3");
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Level"), "2/3");

  // The line levels up while the window is open: the panel, the badges and the button follow.
  game.SetLevel("gatherers", 3);
  // Longer than the one-second check, so the new level is noticed wherever in that second it was
  // set.
  game.Run(1.2);
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Level"), "3/3");
  EXPECT_TRUE(game.Shown("TasksButton/RandomBadge"));
  EXPECT_TRUE(game.Ui().FindControl<engine::Button>("ClaimButton")->IsInteractable());
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Reward"), "+3");

  // Read just before the click, because the player may already own diamonds and only the
  // difference matters.
  const int32_t before = game.Diamonds();
  ASSERT_TRUE(game.Ui().Click("ClaimButton"));
  game.Run(0.2);
  EXPECT_EQ(game.Diamonds(), before + 3);
  EXPECT_EQ(game.Count("randomTasksClaimed"), 1);
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Description"), "Pop 3 coin bubbles");
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Level"), "0/3");
  // The pointer is used again after the events below, so it must be the same control that becomes
  // clickable, with the window left open.
  const auto* claim = game.Ui().FindControl<engine::Button>("ClaimButton");
  ASSERT_NE(claim, nullptr);
  EXPECT_FALSE(claim->IsInteractable()) << "nothing to claim yet";
  EXPECT_FALSE(game.Shown("TasksButton/RandomBadge"));

  // The events go straight to the handler, without real bubbles. Only 0.1 s follows, against 1.2 s
  // for the level above, since counted progress reaches the window with the event.
  for (int i = 0; i < 3; ++i) game::EventHandler::Of(game.World()).OnRandomMoneyRewardEvent();
  game.Run(0.1);
  EXPECT_EQ(game.Ui().TextOf("TaskPanel/Level"), "3/3");
  EXPECT_TRUE(claim->IsInteractable());
  EXPECT_TRUE(game.Shown("TasksButton/RandomBadge"));
}

}  // namespace
