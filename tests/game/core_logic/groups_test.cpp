// Locks, the spread of a line's level over its groups, and the stages a group shows.
#include <gtest/gtest.h>

#include "game/services/localization/localization_manager.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::LevelItemType;
using test::json;

// ---- locks ---------------------------------------------------------------------------------

// A location with a target line "tgt" (groups of 5 and 5) and a locked line "lck" whose only
// group carries the requirements.
test::EconomyWorld* LockWorld(test::EconomyWorld& w, json requirements, int targetLevel) {
  // The saved level has to be in the store before Load, which reads it and spreads it over the
  // target's groups: 8 becomes 5 in tgt_g0 and 3 in tgt_g1.
  w.Store().SetInt("t.tgt.level", targetLevel);
  json locked = test::Line("lck", LevelItemType::Humans, {20}, {}, {}, {{"groupRequirements", requirements}});
  // EXPECT and not ASSERT, since gtest's ASSERT macros return nothing and so don't compile in a
  // function that returns a pointer. A failed load is reported here, but the calling test still
  // runs on.
  EXPECT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"tgt"}}, {"humansHandlers", {"lck"}}}),
                                  test::Line("tgt", LevelItemType::Enviroment, {5, 5}), locked})
                         .dump()));
  return &w;
}

// One row: with the target line at targetLevel, is testedLevel of the group "lck_g0" locked?
struct LockCase {
  const char* what;
  json requirements;
  int targetLevel;  // the target line's level (spread 5 + rest)
  int testedLevel;
  bool locked;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of LockCase.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.what; }

class LockTest : public ::testing::TestWithParam<LockCase> {};

// The level to test is passed in, so the locked line itself stays at level 0 and what varies is
// the target's level and the requirements.
TEST_P(LockTest, WalksTheRequirementsInOrder) {
  const LockCase& c = GetParam();
  test::EconomyWorld w;
  LockWorld(w, c.requirements, c.targetLevel);
  EXPECT_EQ(w.Get<game::GroupHandler>("lck_g0")->isLevelLocked(c.testedLevel, -1), c.locked) << c.what;
}

// With the target at 5 its groups hold {5, 0}: tgt_g1 is short of 3, so level 5 is locked, while
// level 6 lies past levelUnlock and is free. At 8 they hold {5, 3} and the requirement is met.
const json kUpTo5 = json::array({{{"groupHandler", "tgt_g1"}, {"requiredLevel", 3}, {"levelUnlock", 5}}});
// Two bands: up to level 5 the target's first group must be full, from there its second.
const json kBands = json::array({{{"groupHandler", "tgt_g0"}, {"requiredLevel", 5}, {"levelUnlock", 5}},
                                 {{"groupHandler", "tgt_g1"}, {"requiredLevel", 4}, {"levelUnlock", 100}}});

// For the bands, target 4 leaves tgt_g0 at 4 of 5, which locks level 3. At 5 that band is met, and
// level 3 is open although tgt_g1 holds 0 of its 4. Level 6 is past the first band, so tgt_g1
// decides: target 7 gives it 2 and locks, target 9 gives it 4 and opens.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockTest,
    ::testing::Values(
        LockCase{"a requirement with levelUnlock 5 locks at level 5", kUpTo5, 5, 5, true},
        LockCase{"...but not at level 6", kUpTo5, 5, 6, false},
        LockCase{"...and not once the target has its level", kUpTo5, 8, 5, false},
        LockCase{"band one met: the later band is not asked below its start", kBands, 5, 3, false},
        LockCase{"band one unmet locks", kBands, 4, 3, true},
        LockCase{"past band one the second band holds", kBands, 7, 6, true},
        LockCase{"second band met", kBands, 9, 6, false},
        LockCase{"no requirements: never locked", json::array(), 0, 0, false}));

TEST(LockText, NamesEveryUnmetTargetInLineTermsJoinedByBreaks) {
  test::EconomyWorld w;
  // The translations differ from their keys, so a name or level word that skipped the lookup would
  // show up in the text compared below.
  game::LocalizationManager::Of(w.world).SetTable(
      "English", {{"Main.LvL", "Lv."}, {"Test.Target", "Woods"}, {"Test.Part", "Shore"}});
  // Level 6 spreads to {5, 1}, so tgt_g1 is short of 4. The part has no saved level and is short
  // of 2. The walk reaches it because its levelUnlock, 3, is not above the 4 asked for first.
  w.Store().SetInt("t.tgt.level", 6);
  // After an unmet requirement the walk goes on only to requirements whose levelUnlock is at
  // most the level that one asked for.
  json requirements = json::array({{{"groupHandler", "tgt_g1"}, {"requiredLevel", 4}, {"levelUnlock", 3}},
                                   {{"levelPartHandler", "part"}, {"requiredLevel", 2}, {"levelUnlock", 3}}});
  json locked = test::Line("lck", LevelItemType::Humans, {20}, {}, {}, {{"groupRequirements", requirements}});
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"tgt"}}, {"humansHandlers", {"lck"}},
                                                    {"LevelParts", {"part"}}}),
                                  test::Line("tgt", LevelItemType::Enviroment, {5, 5}, {{"_name", "Test.Target"}}),
                                  test::Part("part", 3, {{"_name", "Test.Part"}}), locked})
                         .dump()));
  // The second group of the target needs 4 of its own levels: level 5 + 4 = 9 of the line.
  EXPECT_EQ(w.Get<game::GroupController>("lck")->LevelRequirements(), "Woods Lv. 9<br>Shore Lv. 2");
  // State 0 stands for locked; an open line that has no level yet gives 1.
  EXPECT_EQ(w.Get<game::GroupController>("lck")->GetGroupState(), 0);
}

// A level part is locked at level 0 by its group's requirements; the offer skips it.
TEST(LevelPartLock, FollowsItsGroupAtLevelZero) {
  test::EconomyWorld w;
  // The requirement sits on the group grass_g0, and the part is tied to it through _groupHandler
  // below. A levelUnlock of 0 still covers level 0, as the bound is inclusive.
  json lockGroup = test::Line("grass", LevelItemType::Island, {5}, {}, {},
                              {{"groupRequirements", {{{"groupHandler", "beach_g0"}, {"requiredLevel", 2}, {"levelUnlock", 0}}}}});
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"LevelParts", {"part"}}, {"islandPartHandlers", {"beach", "grass"}}}),
                                  test::Line("beach", LevelItemType::Island, {5}), lockGroup,
                                  test::Part("part", 3, {}, {{"_groupHandler", "grass_g0"}})})
                         .dump(),
                     1e6));
  auto* part = w.Get<game::LevelPartHandler>("part");
  EXPECT_TRUE(part->isLevelLocked());
  EXPECT_EQ(part->GetGroupState(), 0);
  // Two level-ups are needed: beach_g0 starts at 0 and the requirement asks for 2.
  w.Get<game::GroupController>("beach")->UpdateLevel(false, false, 1);
  w.Get<game::GroupController>("beach")->UpdateLevel(false, false, 1);
  // No frame runs between the level-ups and this check, so the lock has to open at once and not on
  // a later tick.
  EXPECT_FALSE(part->isLevelLocked());
  EXPECT_EQ(part->GetGroupState(), 1);
}

// ---- spreading a line's level --------------------------------------------------------------

struct SpreadCase {
  const char* what;
  bool endless;
  // Written to the store as it is, so it may lie outside the line's range of 0 to 30.
  int savedLevel;
  // One entry per group, in the order env_g0, env_g1, env_g2.
  std::vector<int> expected;
  // The level the line reports after loading, equal to the sum of the expected group levels.
  int lineLevel;
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.what; }

class Spread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(Spread, FillsTheGroupsInOrder) {
  const SpreadCase& c = GetParam();
  test::EconomyWorld w;
  w.Store().SetInt("t.env.level", c.savedLevel);
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}),
                                  test::Line("env", LevelItemType::Enviroment, {10, 10, 10}, {},
                                             {{"_isLevelInfinity", c.endless}})})
                         .dump()));
  for (size_t i = 0; i < c.expected.size(); ++i)
    EXPECT_EQ(w.Get<game::GroupHandler>("env_g" + std::to_string(i))->currentLevel, c.expected[i]) << c.what << " group " << i;
  EXPECT_EQ(w.Get<game::GroupController>("env")->currentLevel, c.lineLevel) << c.what;
}

// The three groups hold 30 together. Endless at 57, the 27 left over go on top of the first
// group's 10 and make 37; finite, the same save is cut to 30. Level 14 fills the first group and
// leaves 4 for the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, Spread,
    ::testing::Values(SpreadCase{"an endless line's surplus goes to its first group, as purchases do", true, 57, {37, 10, 10}, 57},
                      SpreadCase{"a partial level", true, 14, {10, 4, 0}, 14},
                      SpreadCase{"a finite line is clamped to its maximum", false, 57, {10, 10, 10}, 30},
                      SpreadCase{"a negative saved level reads as 0", true, -3, {0, 0, 0}, 0}));

// ---- stages --------------------------------------------------------------------------------

json StagedLine(const json& objects) {
  // The stages begin at levels 1, 5 and 10. The first is marked for all levels, and the last is a
  // new stage, which replaces the ones before it.
  json stages = json::array({{{"neededLevel", 1}, {"forAllLevels", true}, {"levelObjects", {"s1"}}},
                             {{"neededLevel", 5}, {"levelObjects", {"s2"}}},
                             {{"neededLevel", 10}, {"isNewLevel", true}, {"levelObjects", {"s3"}}, {"name", "Stage.Three"}}});
  json line = test::Line("env", LevelItemType::Enviroment, {20}, {}, {}, {{"groupLevels", stages}});
  // The line's first child is its group, so the stage objects are placed under the group whose
  // levelObjects name them.
  line["children"][0]["children"] = objects;
  return line;
}

TEST(Stages, LoadingShowsTheReachedStagesUpToTheLastNewOne) {
  test::EconomyWorld w;
  w.Store().SetInt("t.env.level", 12);
  // s3 starts inactive and must be switched on, while s1 starts inactive and must stay so. If
  // loading activated s1 merely because its stage is reached, the check on it would fail.
  const json objects = json::array({{{"id", "s1"}, {"active", false}}, {{"id", "s2"}}, {{"id", "s3"}, {"active", false}}});
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}), StagedLine(objects)}).dump()));
  EXPECT_TRUE(w.Object("s3")->ActiveSelf()) << "the new stage is shown";
  EXPECT_FALSE(w.Object("s2")->ActiveSelf()) << "the stage before it is hidden";
  EXPECT_FALSE(w.Object("s1")->ActiveSelf()) << "a stage for all levels is left as it was";
  const auto* group = w.Get<game::GroupHandler>("env_g0");
  // The visual level is an index into groupLevels counted from 0, so level 12, past all three
  // thresholds, gives 2.
  EXPECT_EQ(group->CurrentVisualLevel(), 2);
  EXPECT_EQ(group->GetGroupInfo().name, "Stage.Three");
}

// With nothing saved the line is at 0, below the first neededLevel of 1, so even the stage for all
// levels is hidden.
TEST(Stages, ALevelZeroHidesEveryStage) {
  test::EconomyWorld w;
  const json objects = json::array({{{"id", "s1"}}, {{"id", "s2"}}, {{"id", "s3"}}});
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}), StagedLine(objects)}).dump()));
  for (const char* id : {"s1", "s2", "s3"}) EXPECT_FALSE(w.Object(id)->ActiveSelf()) << id;
  // The addresses are compared: at level 0 the result is the first element of groupLevels itself,
  // not null and not a copy.
  EXPECT_EQ(w.Get<game::GroupHandler>("env_g0")->GetCurrentGroupLevel(), &w.Get<game::GroupHandler>("env_g0")->groupLevels[0]);
}

// During play a reached stage appears 0.75 s after the purchase; a new stage hides the
// earlier ones at once, except those for all levels.
TEST(Stages, APurchaseRevealsTheNextStageAfterTheWait) {
  test::EconomyWorld w;
  // One short of the third stage, so the single purchase below reaches level 10.
  w.Store().SetInt("t.env.level", 9);
  const json objects = json::array({{{"id", "s1"}}, {{"id", "s2"}}, {{"id", "s3"}}});
  ASSERT_TRUE(w.Load(json::array({test::Controller({{"enviromentHandlers", {"env"}}}), StagedLine(objects)}).dump(), 1e6));
  // These two pin down the starting point. Without them the checks after the purchase could pass
  // on a scene that was wrong from the load.
  ASSERT_TRUE(w.Object("s2")->ActiveSelf());
  ASSERT_FALSE(w.Object("s3")->ActiveSelf());
  w.Game()->UpdateEnviroment(w.Get<game::GroupController>("env"), false, false);
  EXPECT_FALSE(w.Object("s2")->ActiveSelf()) << "hidden at once by the new stage";
  EXPECT_FALSE(w.Object("s3")->ActiveSelf()) << "not yet: the stage waits 0.75 s";
  // Just past the 0.75 s wait; a shorter run would leave s3 hidden.
  w.Run(0.8);
  EXPECT_TRUE(w.Object("s3")->ActiveSelf());
  EXPECT_TRUE(w.Object("s1")->ActiveSelf()) << "for all levels";
  EXPECT_EQ(w.Get<game::GroupHandler>("env_g0")->CurrentVisualLevel(), 2);
}

}  // namespace
