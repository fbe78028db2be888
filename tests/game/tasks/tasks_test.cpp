// The rewarded tasks of location 1: rows and badge, the plain and the doubled claim (paid and
// marked only once the video has run), the free-diamonds record, the ad-watching task's
// fifth-video rewards, its 24-hour window, and the saved keys.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/ui/ui_system.h"
#include "game/core/feature_operations.h"
#include "game/core/watched_ads.h"
#include "game/features/clock/time_manager.h"
#include "game/features/tasks/rewarded_tasks_manager.h"
#include "game/features/tasks/task_item.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/tasks/tasks_game.h"
#include "tests/support/temp_folder.h"

namespace {

using Outcome = game::ScriptedAdNetwork::ShowOutcome;
using game::RewardedTasksManager;

// The paths begin at the popup's own root, because the claim button and the ad reward's button
// share the ending PopupCard/Card/MainButton.
constexpr const char* kClaim = "TaskRewardPopup/PopupCard/Card/MainButton";
constexpr const char* kDouble = "TaskRewardPopup/PopupCard/Card/VideoButton";
constexpr const char* kAdTake = "AdTaskPopup/PopupCard/Card/MainButton";
constexpr int kRewardPopup = 8;
constexpr int kAdPopup = 11;

// The instance is asked for at each call, since some tests run several games one after another. It
// is dereferenced unchecked, so a game must have reached its location first.
RewardedTasksManager& Tasks() { return *RewardedTasksManager::Instance(); }
game::UIPanelsController& Panels() { return *game::UIPanelsController::Instance(); }

// The game is kept in memory, so nothing saved passes from one test to the next. Tests that must
// prepare the saves before the location loads, or that need a restart, use plain TEST and build
// their own game.
class TasksTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.ReachLocation()); }

  // Task 0 of location 1 asks for Beach at level 3 and pays 5 diamonds.
  void FinishFirstTask() {
    // The level is set directly on the line, without buying anything; the six frames after it let
    // the tasks notice.
    game.SetLevel("beach", 3);
    game.Run(0.1);
  }
  // Goes the player's way, from the tasks button through the row's button to the reward popup. It
  // ends with the popup up and nothing paid, so callers can read the diamonds before they claim.
  void OpenFirstReward() {
    FinishFirstTask();
    ASSERT_TRUE(game.Ui().Click("TasksButton"));
    game.Run(0.3);
    ASSERT_TRUE(game.Shown("Task0/GetButton"));
    ASSERT_TRUE(game.Ui().Click("Task0/GetButton"));
    game.Run(0.3);
    ASSERT_TRUE(Panels().IsPopupShown(kRewardPopup));
  }

  test::TasksGame game;
};

// ---- rows and badge ---------------------------------------------------------------------------

TEST_F(TasksTest, ARowPerTaskAndAFinishedTaskLightsTheBadgeAndMovesToTheTop) {
  ASSERT_TRUE(game.Ui().Click("TasksButton"));
  game.Run(0.3);
  ASSERT_TRUE(Panels().IsWindowShown(3));
  // Rows count from 0, so Task19 is the twentieth.
  EXPECT_TRUE(game.Shown("Task19")) << "one row per authored task";
  EXPECT_FALSE(game.Shown("TasksButton/Badge"));
  EXPECT_TRUE(game.Shown("Task1/DisableButton"));
  EXPECT_FALSE(game.Shown("Task1/GetButton"));
  EXPECT_EQ(game.Ui().TextOf("Task1/TaskText"), "Upgrade Gatherers to level 5");
  EXPECT_EQ(game.Ui().TextOf("Task1/LevelText"), "Gatherers level 0");
  EXPECT_EQ(game.Ui().TextOf("Task1/DisableButton/Reward"), "+5");

  // Gatherers reach task 1's level while the window is closed; the next showing has it.
  ASSERT_TRUE(game.Ui().Click("TasksWindow/WindowCard/Card/CloseButton"));
  // Level 7 is past the 5 the task asks for: a level that jumps over the goal must finish the task
  // too, and the row shows the real level, not the goal.
  game.SetLevel("gatherers", 7);
  game.Run(0.5);
  EXPECT_TRUE(game.Shown("TasksButton/Badge"));
  ASSERT_TRUE(game.Ui().Click("TasksButton"));
  game.Run(0.3);
  EXPECT_TRUE(game.Shown("Task1/GetButton"));
  EXPECT_FALSE(game.Shown("Task1/DisableButton"));
  EXPECT_EQ(game.Ui().TextOf("Task1/LevelText"), "Gatherers level 7");
  engine::SceneObject* row = game.Ui().FindUiObject("Task1");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->SiblingIndex(), 0) << "a claimable row leads the list";
}

// ---- claims -----------------------------------------------------------------------------------

TEST_F(TasksTest, APlainClaimPaysOnceHidesTheRowAndSavesItUnderTheSeparatedKey) {
  OpenFirstReward();
  // The names of these two labels differ by one letter: the first shows the plain amount, the
  // second the factor the video gives.
  EXPECT_EQ(game.Ui().TextOf("_diamondsMultilipe"), "+5");
  EXPECT_EQ(game.Ui().TextOf("_diamondsMultiliper"), "x2");
  const int32_t before = game.Diamonds();
  ASSERT_TRUE(game.Ui().Click(kClaim));
  game.Run(0.5);
  EXPECT_EQ(game.Diamonds(), before + 5);
  EXPECT_FALSE(Panels().IsPopupShown(kRewardPopup));
  EXPECT_FALSE(game.Shown("Task0"));
  EXPECT_FALSE(game.Shown("TasksButton/Badge"));
  // Location 1 has no number in its key; the TaskKeys test below shows the form for the other
  // locations.
  EXPECT_EQ(game.Prefs().GetInt("taskid_0", 0), 1);
  EXPECT_EQ(game.Count("tasksClaimed"), 1);

  // A second press of a claim that was paid (a stale popup, a quick double tap) pays nothing.
  Tasks().CollectReward();
  // Task 0 is chosen again by hand, so the refusal can't come merely from no task being selected;
  // it must rest on the claim already made. The doubled way is tried as well, which would
  // otherwise add another 10.
  Tasks().SetCurrentTask(0);
  Tasks().CollectReward();
  Tasks().MultilipeRewardByAd(2);
  game.Run(0.2);
  EXPECT_EQ(game.Diamonds(), before + 5);
  EXPECT_EQ(game.Count("tasksClaimed"), 1);
}

TEST_F(TasksTest, TheDoubledClaimIsMarkedOnlyWhenTheVideoHasRun) {
  const struct {
    const char* what;
    Outcome outcome;
    bool paid;
  } cases[] = {
      {"watched to the end", Outcome::WatchedToEnd, true},
      {"closed early", Outcome::ClosedEarly, false},
      {"failing to show", Outcome::DisplayFails, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an unclaimed task 0, hence a game of its own. The fixture's game stays alive
    // beside it, so the Instance() calls below have to answer for the newer one.
    test::TasksGame fresh;
    ASSERT_TRUE(fresh.ReachLocation());
    fresh.SetLevel("beach", 3);
    fresh.Run(0.1);
    // The outcome has to be set before the click on the video button, which is what asks the
    // network for a show.
    fresh.network->nextShow = c.outcome;
    ASSERT_TRUE(fresh.Ui().Click("TasksButton"));
    fresh.Run(0.3);
    ASSERT_TRUE(fresh.Ui().Click("Task0/GetButton"));
    fresh.Run(0.3);
    const int32_t before = fresh.Diamonds();
    ASSERT_TRUE(fresh.Ui().Click(kDouble));
    fresh.Run(0.5);
    EXPECT_FALSE(fresh.Game().isAdWatching) << "cleared in both outcomes";
    if (c.paid) {
      // Twice the task's 5 diamonds.
      EXPECT_EQ(fresh.Diamonds(), before + 10);
      EXPECT_FALSE(fresh.Shown("Task0"));
      EXPECT_EQ(fresh.Prefs().GetInt("taskid_0", 0), 1);
      EXPECT_EQ(Tasks().WatchedAdsCount(), 1) << "the video counts for the ad-watching task";
      // The rest of the loop is for the two videos that didn't run to the end.
      continue;
    }
    EXPECT_EQ(fresh.Diamonds(), before);
    EXPECT_TRUE(fresh.Shown("Task0/GetButton")) << "the row stays";
    EXPECT_TRUE(game::UIPanelsController::Instance()->IsPopupShown(kRewardPopup)) << "the offer stays";
    // The key must be absent altogether, not merely 0: a failed video writes nothing for the task.
    EXPECT_FALSE(fresh.Prefs().HasKey("taskid_0"));
    ASSERT_TRUE(fresh.Ui().Click(kClaim)) << "the plain claim is still there";
    fresh.Run(0.5);
    // The plain claim pays 5, so the broken-off doubling leaves no factor behind.
    EXPECT_EQ(fresh.Diamonds(), before + 5);
    EXPECT_EQ(fresh.Prefs().GetInt("taskid_0", 0), 1);
  }
}

TEST_F(TasksTest, ANoAdTicketPaysTheDoubleAtOnceWithoutCountingAVideo) {
  game.Game().UpdateNoAdTickets(1);
  OpenFirstReward();
  const int32_t before = game.Diamonds();
  // Both the task's own count and the lifetime count are checked, because a real video raises
  // both.
  const int32_t lifetime = game::WatchedAds::Of(game.World()).All();
  ASSERT_TRUE(game.Ui().Click(kDouble));
  game.Run(0.5);
  EXPECT_EQ(game.Diamonds(), before + 10);
  EXPECT_EQ(game.Game().Wallet()->noAdTicketsCount(), 0);
  // An empty request list shows that the network was never asked, not just that no video ended.
  EXPECT_TRUE(game.network->showRequests.empty());
  EXPECT_EQ(Tasks().WatchedAdsCount(), 0);
  EXPECT_EQ(game::WatchedAds::Of(game.World()).All(), lifetime);
}

TEST_F(TasksTest, TheFreeDiamondsRecordPaysAfterItsVideoAndAClosedVideoPaysNothing) {
  ASSERT_EQ(game::FindFeature<game::RewardedTasks>(game.World()), &Tasks()) << "other features reach it by the seam";
  // This ID selects the free-diamonds record instead of one of the upgrade tasks.
  Tasks().SetCurrentTask(RewardedTasksManager::kRewardTaskID);
  game.network->nextShow = Outcome::ClosedEarly;
  int32_t before = game.Diamonds();
  Tasks().SimpleRewardByAd();
  game.Run(0.2);
  EXPECT_EQ(game.Diamonds(), before);
  EXPECT_FALSE(game.Game().isAdWatching);

  game.network->nextShow = Outcome::WatchedToEnd;
  Tasks().SimpleRewardByAd();
  game.Run(0.2);
  // The balance wasn't read again after the closed video, so this also confirms that it paid
  // nothing late.
  EXPECT_EQ(game.Diamonds(), before + 5);
  // Two videos were asked for, but only the one watched to the end is counted.
  EXPECT_EQ(game::WatchedAds::Of(game.World()).All(), 1);
  EXPECT_EQ(game.Count("tasksClaimed"), 0) << "the shop's record is not an upgrade task";

  // The next offer pays again, and a task popup opened and left meanwhile is not what it pays.
  FinishFirstTask();
  // Opening task 0 changes which task is current. Task 0 and the record both pay 5 diamonds, so
  // the balance alone couldn't tell which was paid; the unset key of task 0 does.
  Tasks().OpenReward(0);
  Tasks().SimpleRewardByAd();
  game.Run(0.2);
  EXPECT_EQ(game.Diamonds(), before + 10);
  EXPECT_EQ(game.Prefs().GetInt("taskid_0", 0), 0) << "task 0 is still the player's to claim";
}

// ---- the ad-watching task --------------------------------------------------------------------

TEST_F(TasksTest, EveryFifthVideoOffersAGrowingRewardThatWaitsToBeTaken) {
  // Four videos stop one short of the reward, so the popup can only show progress.
  for (int i = 0; i < 4; ++i) {
    Tasks().UpdateAdTask(true);
    game.Run(0.1);
  }
  EXPECT_TRUE(Panels().IsPopupShown(kAdPopup));
  EXPECT_EQ(game.Ui().TextOf("AdTaskPopup/PopupCard/Card/Text"), "Watch 5 videos (4/5)");
  EXPECT_FALSE(game.Shown(kAdTake)) << "nothing to take before the fifth";
  game.Run(3.5);
  EXPECT_FALSE(Panels().IsPopupShown(kAdPopup)) << "the progress shows for 3 s";

  Tasks().UpdateAdTask(true);
  // Ten seconds are well past the 3 seconds after which a mere progress popup goes away.
  game.Run(10.0);
  EXPECT_TRUE(Panels().IsPopupShown(kAdPopup)) << "a reward waits as long as it takes";
  EXPECT_EQ(game.Ui().TextOf("AdTaskContent/Reward"), "+10");
  const int32_t before = game.Diamonds();
  ASSERT_TRUE(game.Ui().Click(kAdTake));
  game.Run(0.5);
  EXPECT_EQ(game.Diamonds(), before + 10);
  EXPECT_EQ(game.Count("adRewardsEvery5"), 1);
  EXPECT_FALSE(Panels().IsPopupShown(kAdPopup));
  // Taking the reward doesn't reset the count. It stays at 5 while the level rises from 0 to 1,
  // and the level decides how much the next reward pays.
  EXPECT_EQ(game.Prefs().GetInt("watchedAdsCount", 0), 5);
  EXPECT_EQ(game.Prefs().GetInt("adsTaskLevel", 0), 1);
}

TEST_F(TasksTest, TheFifthVideoRewardsRunFromTenToFiftyThenFiveAndAgain) {
  std::vector<int32_t> paid;
  // 55 videos make eleven rewards: videos 5 to 45 pay 10 to 50 in steps of 5, video 50 pays 5, and
  // video 55 begins again at 10.
  for (int video = 1; video <= 55; ++video) {
    Tasks().UpdateAdTask(true);
    game.Run(0.05);
    if (!Tasks().AdRewardPending()) continue;
    const int32_t before = game.Diamonds();
    // The reward is taken before the next video comes, since a further video would pay a waiting
    // reward by itself and the amount would be missed here.
    Tasks().TakeAdReward();
    paid.push_back(game.Diamonds() - before);
    EXPECT_FALSE(Tasks().AdRewardPending());
  }
  EXPECT_EQ(paid, (std::vector<int32_t>{10, 15, 20, 25, 30, 35, 40, 45, 50, 5, 10}));
}

TEST(AdTaskReward, AVideoThatComesWhileARewardWaitsPaysItFirstAndOnlyOnce) {
  const struct {
    const char* what;
    bool popupHidden;  // another feature hid every popup meanwhile
  } cases[] = {{"the popup still up", false}, {"the popup hidden by someone else", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TasksGame game;
    ASSERT_TRUE(game.ReachLocation());
    // The fifth video leaves the first reward, 10 diamonds, waiting.
    for (int i = 0; i < 5; ++i) {
      Tasks().UpdateAdTask(true);
      game.Run(0.05);
    }
    // Hiding the popup must neither lose the reward nor pay it: the balance is read after this,
    // and the 10 still have to arrive with the next video.
    if (c.popupHidden) Panels().ClosePopups();
    const int32_t before = game.Diamonds();
    Tasks().UpdateAdTask(true);
    game.Run(0.6);
    EXPECT_EQ(game.Diamonds(), before + 10);
    // The video that brings out the waiting reward still counts as the sixth.
    EXPECT_EQ(Tasks().WatchedAdsCount(), 6);
    // The sixth video's progress popup pays nothing more, however long it is up.
    Tasks().UpdateAdTask(true);
    // One more video, the seventh, has come by now. The reward is spent, so the balance stays at
    // 10 above the start and the reward counter at 1.
    game.Run(0.6);
    EXPECT_EQ(game.Diamonds(), before + 10);
    EXPECT_EQ(game.Count("adRewardsEvery5"), 1);
  }
}

TEST_F(TasksTest, AVideoWithoutRewardCountsOnlyForTheLifetime) {
  // The flag says whether the video counts for the ad-watching task. With false the task's count
  // and popup stay as they were, but the lifetime count rises.
  Tasks().UpdateAdTask(false);
  game.Run(0.1);
  EXPECT_EQ(Tasks().WatchedAdsCount(), 0);
  EXPECT_FALSE(Panels().IsPopupShown(kAdPopup));
  EXPECT_EQ(game.Prefs().GetInt("allWatchedAdsCount", 0), 1);
}

// ---- the lifetime count ------------------------------------------------------------------------

TEST(WatchedAds, OneCounterThatEveryWriterAddsTo) {
  test::TasksGame game;
  ASSERT_TRUE(game.ReachLocation());
  // Written straight into the store after the location has loaded, so the counter must read the
  // store rather than a number it kept. From 7, the task's video makes 8, the direct Add returns
  // 9, and the rewarded video makes 10.
  game.Prefs().SetInt("allWatchedAdsCount", 7);
  game::WatchedAds& counter = game::WatchedAds::Of(game.World());
  Tasks().UpdateAdTask(false);
  EXPECT_EQ(counter.Add(), 9) << "a reader elsewhere (analytics) sees and adds to the same count";
  Tasks().UpdateAdTask(true);
  game.Run(0.1);
  EXPECT_EQ(counter.All(), 10);
  EXPECT_EQ(game.Prefs().GetInt("allWatchedAdsCount", 0), 10);
  game.Prefs().SetInt("allWatchedAdsCount", -4);
  EXPECT_EQ(counter.All(), 0) << "a damaged negative count reads as none";
  // Counting goes on from the 0 that was read, not from the stored -4, which would have given -3.
  EXPECT_EQ(counter.Add(), 1);
}

// ---- the 24-hour window and restarts -------------------------------------------------------------

TEST(AdTaskWindow, AStoredStartKeepsTheDayOnlyWithin24HoursAndAnUnreadableOneStartsAgain) {
  using std::chrono::hours;
  const struct {
    const char* what;
    const char* text;  // null: the stored start is now + offset
    // Added to the wall clock: -23 is a start in the past, +24 one in the future. A future start
    // is kept, so putting the clock back doesn't cost the player the day's progress.
    hours offset;
    bool kept;
    bool fresh;  // read as no window at all
  } cases[] = {
      {"no stored start", "", hours(0), false, true},
      {"a start 23 hours ago", nullptr, hours(-23), true, false},
      {"a start 25 hours ago", nullptr, hours(-25), false, false},
      {"the clock moved back a day", nullptr, hours(24), true, false},
      {"a culture's own date form", "12/25/2026 1:00:00 PM", hours(0), false, true},
      {"garbage", "soon", hours(0), false, true},
  };
  // The whole text must match, for instance 2026-12-25T02:00:00Z; a fraction of a second or
  // another zone at the end fails.
  const std::regex invariant(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TasksGame game;
    // The app has started but the location hasn't loaded yet. The saves must be prepared in this
    // gap, so that the tasks find them when the location comes up.
    ASSERT_TRUE(game.started);
    engine::LogCapture log;
    const std::string stored = c.text ? c.text : game::TimeManager::FormatUtc(game.wallClock + c.offset);
    // The empty case leaves the key unwritten, as on a first start, instead of storing an empty
    // text.
    if (!stored.empty()) game.Prefs().SetString("lastSession_adsTaskTimer", stored);
    // Both numbers differ from 0, so a window that starts again shows up in each of them.
    game.Prefs().SetInt("watchedAdsCount", 3);
    game.Prefs().SetInt("adsTaskLevel", 1);
    ASSERT_TRUE(game.ReachLocation());
    EXPECT_EQ(Tasks().WatchedAdsCount(), c.kept ? 3 : 0);
    EXPECT_EQ(Tasks().AdsTaskLevel(), c.kept ? 1 : 0);
    const std::string saved = game.Prefs().GetString("lastSession_adsTaskTimer", "");
    EXPECT_TRUE(std::regex_match(saved, invariant)) << saved;
    if (!c.kept) {
      // A new window starts now: the clock has run the few seconds of the start-up since
      // the wall clock was set.
      const auto start = game::TimeManager::ParseUtc(saved);
      ASSERT_TRUE(start) << saved;
      EXPECT_LE(std::chrono::abs(*start - game.wallClock), std::chrono::seconds(10)) << saved;
      // The default of -1 makes a missing key fail: a new window has to write the 0, not just hold
      // it in memory.
      EXPECT_EQ(game.Prefs().GetInt("watchedAdsCount", -1), 0);
    }
    // (The daily rewards log the same line for their own first start, so only its presence
    // says anything here.)
    if (c.fresh) EXPECT_TRUE(log.Contains("First Data Initialization"));
    // Picks only the two unreadable texts; the computed starts have a null text, and the missing
    // one an empty text.
    if (c.text && *c.text) {
      EXPECT_TRUE(log.Contains("lastSession_adsTaskTimer")) << "the unreadable text is logged";
    }
  }
}

TEST(TaskKeys, TheSeparatorKeepsLocationsApart) {
  // Without the underscore, task 23 of location 1 and task 3 of location 2 would both be saved as
  // taskid23, and claiming one would mark the other. The -1 shows that a negative task number is
  // written out as it is.
  const struct {
    int32_t location, task;
    const char* key;
  } cases[] = {
      {1, 0, "taskid_0"}, {1, 23, "taskid_23"}, {2, 3, "taskid2_3"}, {3, 12, "taskid3_12"}, {1, -1, "taskid_-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(RewardedTasksManager::TaskKey(c.location, c.task), c.key);
  EXPECT_NE(RewardedTasksManager::TaskKey(1, 23), RewardedTasksManager::TaskKey(2, 3));
}

TEST(TaskRestart, AClaimedTaskStaysClaimedAndAnUntakenFifthVideoRewardIsStillThere) {
  // Declared outside the inner block, so the saves outlive the first game and the second can open
  // them.
  test::TempFolder folder("island-tasks");
  int32_t diamonds = 0;
  {
    test::TasksGame first(folder.Path());
    ASSERT_TRUE(first.ReachLocation());
    first.SetLevel("beach", 3);
    first.Run(0.1);
    Tasks().OpenReward(0);
    Tasks().CollectReward();
    for (int i = 0; i < 5; ++i) {
      Tasks().UpdateAdTask(true);
      first.Run(0.05);
    }
    ASSERT_TRUE(Tasks().AdRewardPending());
    first.Run(0.1);
    // Read after task 0 has paid and while the ad reward still waits, so the 10 expected at the
    // end can only be that reward.
    diamonds = first.Diamonds();
    // The game quits, and the end of the block destroys it, before the second one opens the
    // folder.
    first.app->Quit();
  }
  // Its wall clock begins at the same moment as the first game's, so the 24-hour window is still
  // open and the ad progress is kept.
  test::TasksGame second(folder.Path());
  ASSERT_TRUE(second.ReachLocation());
  second.Run(0.2);
  EXPECT_FALSE(second.Shown("Task0"));
  EXPECT_TRUE(Tasks().AdRewardPending());
  // The popup must come back by itself: no video has run and nothing has been clicked in this
  // game.
  EXPECT_TRUE(second.Shown(kAdTake));
  ASSERT_TRUE(second.Ui().Click(kAdTake));
  second.Run(0.5);
  EXPECT_EQ(second.Diamonds(), diamonds + 10);
}

}  // namespace
