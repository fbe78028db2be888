// The daily-rewards calendar: the first day 24 hours after the first start, the claim through
// the shop's reward panel, the doubled claim for a video (marked only once it played to the
// end), a missed day after 48 hours, the new cycle after the last day, and the clock: a long
// session, a clock put back, a clock put years forward, a saved time that can't be read.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_components.h"
#include "game/core/event_counters.h"
#include "game/features/clock/time_manager.h"
#include "game/features/daily_rewards/daily_rewards_controller.h"
#include "game/features/daily_rewards/daily_rewards_item_handler.h"
#include "game/features/register_features_components.h"
#include "game/features/shop/shop_controller.h"
#include "game/ui/register_ui_components.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/shop/reward_fakes.h"

namespace {

using namespace std::chrono_literals;
using game::DailyRewardsController;
using game::DailyRewardsItemHandler;
using TimePoint = game::TimeManager::TimePoint;

// The times written out in the checks follow from this moment: a start 72 hours later is saved as
// 2026-12-28T12:00:00Z.
const TimePoint kStart = TimePoint(std::chrono::seconds(1798200000));  // 2026-12-25 12:00:00 UTC

// Seven days: 20 diamonds, 5000 coins, 3 spins, 30 minutes of time travel, 50 diamonds,
// 1000 coins, 100 diamonds.
const char* kScene = R"([
  {"id": "game", "name": "game", "components": [{"type": "GameController"}]},
  {"id": "panel", "name": "panel", "active": false},
  {"id": "daily", "name": "daily", "active": false, "children": [
    {"id": "take", "name": "take", "components": [{"type": "UiTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "video", "name": "video", "components": [{"type": "UiTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "next", "name": "next"},
    {"id": "d0", "name": "d0", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 1, "_rewardCount": 20}]},
    {"id": "d1", "name": "d1", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 3, "_rewardCount": 5000}]},
    {"id": "d2", "name": "d2", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 2, "_rewardCount": 3}]},
    {"id": "d3", "name": "d3", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 0, "_rewardCount": 30}]},
    {"id": "d4", "name": "d4", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 1, "_rewardCount": 50}]},
    {"id": "d5", "name": "d5", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 3, "_rewardCount": 1000}]},
    {"id": "d6", "name": "d6", "components": [{"type": "DailyRewardsItemHandler", "_typeID": 1, "_rewardCount": 100}]}]},
  {"id": "badge", "name": "badge"},
  {"id": "stack", "name": "stack", "components": [{"type": "UIPanelsController",
    "_popups": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {"panel": "panel"}, {}, {}, {"panel": "daily"}]}]},
  {"id": "shop", "name": "shop", "components": [{"type": "ShopController"}]},
  {"id": "spins", "name": "spins", "components": [{"type": "FakeSpinWallet"}]},
  {"id": "travel", "name": "travel", "components": [{"type": "FakeTimeTravel"}]},
  {"id": "ads", "name": "ads", "components": [{"type": "FakeAds"}]},
  {"id": "reminders", "name": "reminders", "components": [{"type": "FakeReminders"}]},
  {"id": "calendar", "name": "calendar", "components": [{"type": "DailyRewardsController", "_indicator": "badge",
    "_buttons": ["take", "video"], "_nextReward": "next", "_collectButton": "take", "_videoButton": "video",
    "_videoMultiplier": 2, "_dailyRewardsItemHandlers": ["d0", "d1", "d2", "d3", "d4", "d5", "d6"]}]}])";

// What a save holds after day `day` was taken at `when` (every earlier day taken too).
std::unique_ptr<engine::PreferenceStore> TakenUpTo(int day, TimePoint when) {
  // With `day` -1 no day is marked as taken, only the time of the last claim is there, and day 0
  // is the next one due.
  auto store = engine::MakeMemoryPreferenceStore();
  store->SetInt("DayOfBonus", day);
  store->SetInt("TakedBonus", day);
  for (int d = 0; d <= day; ++d) store->SetInt("IsBonusTaked" + std::to_string(d), 1);
  // The time goes through TimeManager's own writer, so the tests don't depend on a format spelled
  // out here. The test of the unreadable time overwrites this key afterwards.
  game::TimeManager::WriteSavedTime(*store, "DateOfLastPlayed", when);
  return store;
}

// A world with the calendar, the shop and fakes for the ads, spins, time travel and reminders.
// `now` stays where the constructor put it. Play and Frame only step the world, so a day passes
// here through stepped time and not through a moved wall clock.
class DailyWorld {
 public:
  explicit DailyWorld(TimePoint start = kStart, std::unique_ptr<engine::PreferenceStore> store = nullptr)
      : w(std::move(store)), now(start) {
    engine::ComponentRegistry& registry = *w.world.FindService<engine::ComponentRegistry>();
    engine::RegisterUiComponents(registry);
    game::RegisterGameUiComponents(registry);
    game::RegisterFeaturesComponents(registry);
    test::RegisterRewardFakes(registry);
    // The clock must be set before the scene loads, because the calendar compares and saves times
    // as it starts. The lambda holds `this`, so a DailyWorld must not be copied or moved to
    // another place.
    w.world.GetClock().SetWallClock([this] { return now; });
    // This only silences the console: a LogCapture still gets the lines, and two tests below rely
    // on that.
    engine::Log::SetStandardErrorEnabled(false);
    // The result is kept for the test to check, because a gtest ASSERT can't be used in a
    // constructor. The accessors below dereference what they find, so each test asserts `loaded`
    // first.
    loaded = w.Load(kScene);
    Frame();
  }

  DailyRewardsController& Daily() { return *w.Get<DailyRewardsController>("calendar"); }
  game::ShopController& Shop() { return *w.Get<game::ShopController>("shop"); }
  int32_t Look(int day) { return Daily().Row(day)->Look(); }
  bool PopupShown() { return w.Object("daily")->ActiveSelf(); }
  bool BadgeShown() { return w.Object("badge")->ActiveSelf(); }
  bool TakeShown() { return w.Object("take")->ActiveSelf(); }
  // The click event is raised directly, without a look at whether the button is shown. A press on
  // a hidden button therefore still reaches the controller, which has to refuse it by itself.
  void Press(const char* object) { w.Get<engine::Button>(object)->onClick.Raise(); }
  test::FakeAds& Ads() { return *w.Get<test::FakeAds>("ads"); }
  // Diamonds wait in the shop until the reward panel hands them out, so claims are checked here
  // and not in the wallet.
  int32_t PendingDiamonds() { return Shop().Pending(game::ShopController::Kind::Diamonds); }
  int64_t Count(const char* kind) { return game::EventCounters::Of(w.world).Get(kind); }
  void Frame() { w.world.Step(1.0 / 60.0); }
  // The game runs on for `time` (one long frame, then one of 1/60 s).
  void Play(std::chrono::seconds time) {
    // A day is one step of 86400 s. The short frame after it gives the components one more update
    // with the new time already in place.
    w.world.Step(static_cast<double>(time.count()));
    Frame();
  }

  test::EconomyWorld w;
  TimePoint now;
  bool loaded = false;
};

// ---- the main road -----------------------------------------------------------------------------

TEST(DailyRewards, TheFirstDayComesADayAfterTheFirstStartAndIsTakenThroughTheRewardPanel) {
  // The capture has to exist before the world, as the line about the first start is logged while
  // the constructor runs.
  engine::LogCapture capture;
  DailyWorld d;
  ASSERT_TRUE(d.loaded);
  EXPECT_TRUE(capture.Contains("First Data Initialization"));
  // A first start saves the present moment as if it were the last claim. That is why day 0 comes
  // 24 hours later and not at once.
  EXPECT_EQ(d.w.Store().GetString("DateOfLastPlayed"), "2026-12-25T12:00:00Z");
  EXPECT_FALSE(d.PopupShown());
  EXPECT_FALSE(d.BadgeShown());
  EXPECT_FALSE(d.TakeShown());

  // One minute short of the day nothing may show. The 2 minutes that follow bring the total to 24
  // h 1 min.
  d.Play(23h + 59min);
  EXPECT_FALSE(d.PopupShown());
  d.Play(2min);
  EXPECT_TRUE(d.PopupShown());
  EXPECT_TRUE(d.BadgeShown());
  EXPECT_TRUE(d.TakeShown());
  EXPECT_EQ(d.Look(0), DailyRewardsItemHandler::kAvailable);
  EXPECT_EQ(d.Look(1), DailyRewardsItemHandler::kToCome);

  d.Press("take");
  d.Press("take");  // a second press of the same day pays nothing more
  EXPECT_EQ(d.PendingDiamonds(), 20);
  EXPECT_TRUE(d.w.Object("panel")->ActiveSelf()) << "the reward panel hands the diamonds out";
  EXPECT_EQ(d.Count("dailyClaims"), 1);
  EXPECT_EQ(d.Look(0), DailyRewardsItemHandler::kTakenToday);
  // The pending diamonds and the look of the row are right as soon as the button is pressed, while
  // the badge is checked after one more frame.
  d.Frame();
  EXPECT_FALSE(d.BadgeShown());
  // The default of -1 tells a saved day 0 from a key that was never written.
  EXPECT_EQ(d.w.Store().GetInt("DayOfBonus", -1), 0);
  EXPECT_EQ(d.w.Store().GetInt("IsBonusTaked0", 0), 1);
}

TEST(DailyRewards, AVideoMultipliesTheDayAndCoinsCountAsProduced) {
  // 25 hours lie between the 24 after which a day is due and the 48 after which it is missed.
  DailyWorld d(kStart, TakenUpTo(0, kStart - 25h));  // day 1 (5000 coins) is due
  ASSERT_TRUE(d.loaded);
  ASSERT_TRUE(d.PopupShown());
  // The fake ad isn't held here, so it plays to its end inside the press and the checks need no
  // frame in between.
  d.Press("video");
  EXPECT_EQ(d.Ads().shows, 1);
  // 5000 coins times the `_videoMultiplier` of 2. Coins are in the wallet right away, unlike
  // diamonds, which wait in the shop.
  EXPECT_DOUBLE_EQ(d.w.Wallet()->GetCurrentCoins(), 10000.0);
  EXPECT_FALSE(d.w.Game()->isAdWatching);
  EXPECT_EQ(d.Count("dailyClaims"), 1);
  EXPECT_FALSE(d.Daily().RewardDue());
}

// ---- the video's outcomes ----------------------------------------------------------------------

TEST(DailyRewardsVideo, TheDayIsMarkedTakenOnlyWhenTheVideoPlayedToTheEnd) {
  DailyWorld d(kStart, TakenUpTo(-1, kStart - 25h));  // day 0 (20 diamonds) is due
  ASSERT_TRUE(d.loaded);
  // With `hold` set the ad stays on screen until Finish is called, which lets the test look at the
  // time in between.
  d.Ads().hold = true;
  d.Press("video");
  EXPECT_TRUE(d.w.Game()->isAdWatching);
  EXPECT_TRUE(d.Daily().RewardDue()) << "not taken while the video plays";
  d.Press("take");  // nothing pays twice while the video is on screen
  EXPECT_EQ(d.PendingDiamonds(), 0);

  d.Ads().Finish(test::FakeAds::Outcome::ClosedEarly);
  EXPECT_FALSE(d.w.Game()->isAdWatching);
  EXPECT_TRUE(d.Daily().RewardDue());
  EXPECT_EQ(d.Look(0), DailyRewardsItemHandler::kAvailable);
  // A video closed early must leave nothing in the save either, or the day would be lost at the
  // next start.
  EXPECT_EQ(d.w.Store().GetInt("IsBonusTaked0", 0), 0);

  d.Press("video");  // the offer stays: watched to the end this time
  d.Ads().Finish(test::FakeAds::Outcome::WatchedToEnd);
  // 20 diamonds times 2. The closed video added nothing, neither to this sum nor to the count of
  // claims below.
  EXPECT_EQ(d.PendingDiamonds(), 40);
  EXPECT_FALSE(d.Daily().RewardDue());
  EXPECT_EQ(d.Count("dailyClaims"), 1);
}

TEST(DailyRewardsVideo, AfterAClosedVideoThePlainTakeStillPays) {
  DailyWorld d(kStart, TakenUpTo(-1, kStart - 25h));
  ASSERT_TRUE(d.loaded);
  // Without `hold` the video is over when the press returns, so the plain take that follows isn't
  // blocked by a running ad. It pays the single 20, not the doubled 40.
  d.Ads().outcome = test::FakeAds::Outcome::ClosedEarly;
  d.Press("video");
  d.Press("take");
  EXPECT_EQ(d.PendingDiamonds(), 20);
  EXPECT_EQ(d.Count("dailyClaims"), 1);
}

// ---- missed days and the cycle -----------------------------------------------------------------

TEST(DailyRewardsMissed, AwayPastTwoDaysMissesExactlyOneDayAndOffersTheNext) {
  // The first case is just past the 48 hours, the second about ten years with its leap days. Both
  // must end alike: the number of missed days doesn't grow with the time away.
  const struct {
    const char* what;
    std::chrono::seconds away;
  } cases[] = {{"50 hours", 50h}, {"ten years", 24h * 3653}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Day 1 was taken at kStart, so day 2 was due from 24 hours on and ran out at 48. Day 3 takes
    // its place at once, without another wait.
    DailyWorld d(kStart + c.away, TakenUpTo(1, kStart));
    ASSERT_TRUE(d.loaded);
    d.Frame();
    EXPECT_EQ(d.Count("dailyMissed"), 1);
    EXPECT_EQ(d.Daily().CurrentReward(), 3);
    // A day taken in the past looks done. kTakenToday is the look right after a claim.
    EXPECT_EQ(d.Look(1), DailyRewardsItemHandler::kDone);
    EXPECT_EQ(d.Look(2), DailyRewardsItemHandler::kMissed);
    EXPECT_EQ(d.Look(3), DailyRewardsItemHandler::kAvailable);
    EXPECT_TRUE(d.PopupShown());
    EXPECT_EQ(d.w.Store().GetInt("NotTakedBonus2", 0), 1);

    d.Press("take");  // day 3: 30 minutes of time travel
    EXPECT_TRUE(d.w.Get<test::FakeTimeTravel>("travel")->travels.empty()) << "it waits in the reward panel";
    EXPECT_EQ(d.Shop().Pending(game::ShopController::Kind::TimeTravel), 30);
    // The wait runs from the claim just made, not from the missed day: 23 hours are too few, 24
    // hours and a second are enough.
    d.Play(23h);
    EXPECT_FALSE(d.Daily().RewardDue());
    d.Play(1h + 1s);
    EXPECT_EQ(d.Daily().CurrentReward(), 4) << "day 4 a day after day 3 was taken";
    EXPECT_TRUE(d.Daily().RewardDue());
    EXPECT_EQ(d.Count("dailyMissed"), 1);
  }
}

TEST(DailyRewardsMissed, AfterTheLastDayTheNextMarkResetsTheRowsAndDayOneFollowsADayLater) {
  // All seven days are taken, the last one at kStart, so there is no day 7 to offer at the next
  // mark.
  DailyWorld d(kStart, TakenUpTo(6, kStart));
  ASSERT_TRUE(d.loaded);
  d.Play(24h + 1s);
  EXPECT_FALSE(d.PopupShown());
  EXPECT_FALSE(d.Daily().RewardDue());
  for (int day = 0; day < 7; ++day) EXPECT_EQ(d.Look(day), DailyRewardsItemHandler::kToCome) << day;
  // The default of 9 can't be mistaken for the reset value, so -1 must really have been saved. The
  // marks of the taken days are removed, not set to 0.
  EXPECT_EQ(d.w.Store().GetInt("DayOfBonus", 9), -1);
  EXPECT_FALSE(d.w.Store().HasKey("IsBonusTaked3"));
  // By now 48 hours and 2 seconds have passed since the last claim, yet day 0 is offered and not
  // missed: the reset started the wait anew.
  d.Play(24h + 1s);
  EXPECT_TRUE(d.PopupShown());
  EXPECT_EQ(d.Daily().CurrentReward(), 0);
  EXPECT_EQ(d.Look(0), DailyRewardsItemHandler::kAvailable);
}

// ---- the clock ---------------------------------------------------------------------------------

TEST(DailyRewardsClock, ALongSessionDoesNotBringTheNextDayEarly) {
  // Day 0 has been due for a minute when the game starts. After the 23 hours of play it is 47 h 1
  // min old, still inside the 48 hours, so it can be claimed.
  DailyWorld d(kStart, TakenUpTo(-1, kStart - 24h - 1min));
  ASSERT_TRUE(d.loaded);
  d.Play(23h);  // the game keeps running for 23 hours before the claim
  ASSERT_TRUE(d.Daily().RewardDue());
  d.Press("take");
  // The session is now 24 hours long but the claim only one hour old. A wait counted from the
  // start of the session would pay here.
  d.Play(1h);
  EXPECT_FALSE(d.Daily().RewardDue()) << "elapsed is now - last claim: one hour";
  // This makes 23 h 58 min since the claim, and the next step makes 24 hours and a second.
  d.Play(22h + 58min);
  EXPECT_FALSE(d.Daily().RewardDue());
  d.Play(2min + 1s);
  EXPECT_TRUE(d.Daily().RewardDue());
  EXPECT_EQ(d.Daily().CurrentReward(), 1);
}

TEST(DailyRewardsClock, AClockPutBackADayGivesNoSecondReward) {
  DailyWorld d(kStart - 24h, TakenUpTo(0, kStart));  // the last claim lies a day ahead
  ASSERT_TRUE(d.loaded);
  EXPECT_FALSE(d.Daily().RewardDue());
  EXPECT_FALSE(d.PopupShown());
  // The clock began 24 hours before the claim, so 47 hours of play are only 23 after it. The last
  // step passes the 24 hours by a second.
  d.Play(47h);
  EXPECT_FALSE(d.Daily().RewardDue()) << "24 hours after the claim, by the game's clock";
  d.Play(1h + 1s);
  EXPECT_TRUE(d.Daily().RewardDue());
  EXPECT_EQ(d.Count("dailyMissed"), 0);
}

TEST(DailyRewardsClock, AnUnreadableLastClaimStartsTheWaitAgainWithALogLine) {
  auto store = TakenUpTo(2, kStart);
  // The text names the same moment as kStart, but in a form the calendar doesn't read.
  store->SetString("DateOfLastPlayed", "25.12.2026 12:00:00");
  engine::LogCapture capture;
  // Had the saved time been readable, 72 hours would have cost a day. The checks below show that
  // none is counted as missed.
  DailyWorld d(kStart + 72h, std::move(store));
  ASSERT_TRUE(d.loaded);
  EXPECT_TRUE(capture.Contains("25.12.2026 12:00:00"));
  EXPECT_FALSE(d.Daily().RewardDue()) << "nothing pays on a guess";
  EXPECT_EQ(d.Count("dailyMissed"), 0);
  // The unreadable text is replaced by the present moment, and the 24 hours run from there.
  EXPECT_EQ(d.w.Store().GetString("DateOfLastPlayed"), "2026-12-28T12:00:00Z");
  d.Play(24h + 1s);
  EXPECT_TRUE(d.Daily().RewardDue());
  EXPECT_EQ(d.Daily().CurrentReward(), 3) << "the calendar keeps its place";
}

// ---- leaving the game --------------------------------------------------------------------------

TEST(DailyRewardsReminder, LeavingSchedulesOneReminderForTheNextDay) {
  // The claim is 20 hours old, so 4 of the 24 hours are left: 14400 s, give or take the frames
  // that have run.
  DailyWorld d(kStart, TakenUpTo(0, kStart - 20h));
  ASSERT_TRUE(d.loaded);
  auto& reminders = d.w.Get<test::FakeReminders>("reminders")->scheduled;
  d.w.world.NotifyFocus(false);
  // Losing the focus twice in a row must not schedule the same reminder twice.
  d.w.world.NotifyFocus(false);
  ASSERT_EQ(reminders.size(), 1u);
  EXPECT_NEAR(static_cast<double>(reminders[0].seconds), 4.0 * 3600.0, 1.0);
  // rfind from position 0 tests only the beginning, so npos means that the message doesn't start
  // with the key.
  EXPECT_EQ(reminders[0].message.rfind("Notification.Daily", 0), std::string::npos) << "a text, not its key";

  d.w.world.NotifyFocus(true);
  d.Play(5h);  // the day is due: nothing to remind of
  d.w.world.NotifyFocus(false);
  // 25 hours after the claim the reward is already waiting. The one entry is still the reminder
  // from before.
  EXPECT_EQ(reminders.size(), 1u);
}

}  // namespace
