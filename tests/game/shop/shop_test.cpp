// The shop room: the reward panel one kind at a time, bundles that add up instead of
// replacing each other, paying at once without a panel, kinds whose feature is absent, the
// ticket exchange and the free diamonds' 30-minute wait on the game's clock.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_components.h"
#include "game/core/event_counters.h"
#include "game/features/clock/time_manager.h"
#include "game/features/register_features_components.h"
#include "game/ui/register_ui_components.h"
#include "game/features/shop/shop_controller.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/shop/reward_fakes.h"

namespace {

using namespace std::chrono_literals;
using game::ShopController;
using Kind = game::ShopController::Kind;
using TimePoint = game::TimeManager::TimePoint;

// 2026-12-25 12:00:00 UTC.
const TimePoint kNoon = TimePoint(std::chrono::seconds(1798200000));

// The shop's controls, the panel as popup 9 and the features a bundle reaches (each optional).
std::string Scene(bool withStack, bool withSpins, bool withTravel, bool withAds) {
  // The array is left open on purpose: each optional object below adds itself with a leading comma
  // and the return closes the bracket. The shop finds its controls by these ids, so renaming one
  // means changing the matching field too. The reward panel starts inactive, so PanelShown is true
  // only after something opens it.
  std::string objects = R"([
    {"id": "game", "name": "game", "components": [{"type": "GameController"}]},
    {"id": "reward", "name": "reward", "active": false, "components": [{"type": "UiTransform"}], "children": [
      {"id": "count", "name": "count", "components": [{"type": "UiTransform"}, {"type": "Label"}]},
      {"id": "image", "name": "image", "components": [{"type": "UiTransform"}, {"type": "Image"}]},
      {"id": "small", "name": "small", "components": [{"type": "UiTransform"}, {"type": "Image"}]},
      {"id": "take", "name": "take", "components": [{"type": "UiTransform"}, {"type": "Image"}, {"type": "Button"}]},
      {"id": "takeAll", "name": "takeAll", "components": [{"type": "UiTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
    {"id": "free", "name": "free", "components": [{"type": "UiTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "wait", "name": "wait", "components": [{"type": "UiTransform"}], "children": [
      {"id": "waitText", "name": "waitText", "components": [{"type": "UiTransform"}, {"type": "Label"}]}]},
    {"id": "exchange", "name": "exchange", "components": [{"type": "UiTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "badge", "name": "badge", "components": [{"type": "UiTransform"}]},
    {"id": "shop", "name": "shop", "components": [{"type": "ShopController", "_popupIDs": [9, 9],
      "_purchaseCompletedRewardCountText": "count", "_purchaseCompletedImage": "image",
      "_purchaseCompletedSmallImage": "small", "_freeDiamondsIndicator": "badge", "_freeDiamondsButton": "free",
      "_waitingFreeDiamondsButton": "wait", "_waitingFreeDiamondsText": "waitText", "_takeButton": "take",
      "_takeAllButton": "takeAll", "_exchangeButton": "exchange", "_freeDiamondsReward": 10}]})";
  // Nine empty entries push the reward panel to index 9, the number the shop's _popupIDs hold.
  // Removing one would leave the shop asking for a popup that is not there.
  if (withStack)
    objects += R"(, {"id": "stack", "name": "stack", "components": [{"type": "UIPanelsController",
      "_popups": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {"panel": "reward"}]}]})";
  if (withSpins) objects += R"(, {"id": "spins", "name": "spins", "components": [{"type": "FakeSpinWallet"}]})";
  if (withTravel) objects += R"(, {"id": "travel", "name": "travel", "components": [{"type": "FakeTimeTravel"}]})";
  if (withAds) objects += R"(, {"id": "ads", "name": "ads", "components": [{"type": "FakeAds"}]})";
  return objects + "]";
}

// Everything is present by default; a test turns off just the feature whose absence it is about.
struct Features {
  bool stack = true, spins = true, travel = true, ads = true;
};

// Builds one loaded shop scene per test and wraps the lookups the tests repeat. A test that needs
// saved state fills a store first and hands it over, because the shop reads it while loading.
class ShopWorld {
 public:
  explicit ShopWorld(Features features = {}, TimePoint start = kNoon,
                     std::unique_ptr<engine::PreferenceStore> store = nullptr)
      : w(std::move(store)), now(start) {
    // The scene names its components by type text, so all the types, fakes included, have to be
    // registered before Load runs.
    engine::ComponentRegistry& registry = *w.world.FindService<engine::ComponentRegistry>();
    engine::RegisterUiComponents(registry);
    game::RegisterGameUiComponents(registry);
    game::RegisterFeaturesComponents(registry);
    test::RegisterRewardFakes(registry);
    // Set before Load so that the shop compares a saved wait start with the test's time and not
    // the machine's. The lambda keeps this object's address and reads `now` at each call, so a
    // ShopWorld must stay where it was built.
    w.world.GetClock().SetWallClock([this] { return now; });
    engine::Log::SetStandardErrorEnabled(false);
    // Kept as a flag because gtest's ASSERT macros cannot be used in a constructor. Tests assert
    // it first, before any helper dereferences a component.
    loaded = w.Load(Scene(features.stack, features.spins, features.travel, features.ads));
  }

  ShopController& Shop() { return *w.Get<ShopController>("shop"); }
  bool PanelShown() { return w.Object("reward")->ActiveSelf(); }
  std::string PanelAmount() { return w.Get<engine::Label>("count")->Text(); }
  std::string PanelSprite() { return w.Get<engine::Image>("image")->SpriteName(); }
  // Raises the click event directly, with no hit test or visibility check, so a test can press a
  // button that is hidden.
  void Press(const char* object) { w.Get<engine::Button>(object)->onClick.Raise(); }
  int32_t Diamonds() { return w.Wallet()->playerDiamonds(); }
  int32_t Tickets() { return w.Wallet()->GetCurrentTickets(); }
  test::FakeSpinWallet* Spins() { return w.Get<test::FakeSpinWallet>("spins"); }
  test::FakeTimeTravel* Travel() { return w.Get<test::FakeTimeTravel>("travel"); }
  test::FakeAds* Ads() { return w.Get<test::FakeAds>("ads"); }
  int64_t Count(const char* kind) { return game::EventCounters::Of(w.world).Get(kind); }
  // The game's clock moves on by `seconds` in one frame.
  void Wait(double seconds) { w.world.Step(seconds); }

  test::EconomyWorld w;
  TimePoint now;
  bool loaded = false;
};

// ---- the reward panel --------------------------------------------------------------------------

TEST(ShopRewardPanel, ShowsOneKindAtATimeAndEachTakePaysTheShownKind) {
  ShopWorld s;
  ASSERT_TRUE(s.loaded);
  // The amounts are diamonds, spins, minutes of time travel, tickets and no-ad tickets, in that
  // order; the last argument asks for the panel instead of immediate payment.
  s.Shop().OnPurchaseComplete(20, 3, 0, 0, 0, true);
  EXPECT_TRUE(s.PanelShown());
  EXPECT_EQ(s.PanelAmount(), "+20");
  EXPECT_EQ(s.PanelSprite(), "diamond");

  s.Press("take");
  EXPECT_EQ(s.Diamonds(), 20);
  // The first take must pay diamonds alone; the three spins stay pending until the panel has shown
  // them.
  EXPECT_TRUE(s.Spins()->added.empty());
  EXPECT_TRUE(s.PanelShown());
  EXPECT_EQ(s.PanelAmount(), "+3");
  EXPECT_EQ(s.PanelSprite(), "wheel");

  s.Press("take");
  // Comparing the whole list checks the number of calls as well as the amount: a second payment
  // would add another entry.
  EXPECT_EQ(s.Spins()->added, std::vector<int32_t>{3});
  EXPECT_FALSE(s.PanelShown());
  EXPECT_EQ(s.Diamonds(), 20) << "each kind is paid once";
  EXPECT_EQ(s.Count("shopBundles"), 1);
}

TEST(ShopRewardPanel, TakeAllPaysEveryKindInOneGo) {
  ShopWorld s;
  ASSERT_TRUE(s.loaded);
  s.Shop().OnPurchaseComplete(5, 2, 30, 4, 1, true);
  s.Press("takeAll");
  EXPECT_EQ(s.Diamonds(), 5);
  EXPECT_EQ(s.Spins()->added, std::vector<int32_t>{2});
  // The bundle counts minutes while the time travel feature takes seconds: 30 x 60 = 1800.
  EXPECT_EQ(s.Travel()->travels, std::vector<int32_t>{1800}) << "30 minutes of time travel";
  EXPECT_EQ(s.Tickets(), 4);
  EXPECT_EQ(s.w.Wallet()->noAdTicketsCount(), 1);
  EXPECT_FALSE(s.PanelShown());
  // Looping up to kKindCount brings a newly added kind into this check without editing the test.
  for (int kind = 0; kind < ShopController::kKindCount; ++kind) EXPECT_EQ(s.Shop().Pending(Kind(kind)), 0);
}

TEST(ShopRewardPanel, ASecondBundleAddsToWhatIsStillPending) {
  ShopWorld s;
  ASSERT_TRUE(s.loaded);
  // Gives the exchange exactly the ten tickets it costs, so the balance is 0 before the last
  // bundle's three are paid.
  s.w.Game()->UpdateTickets(10);
  s.Shop().OnPurchaseComplete(20, 0, 0, 0, 0, true);  // a daily reward, not yet taken
  s.Shop().ChangeDiamonds();                           // then the exchange adds its 50
  // Adds a kind while the panel is already open on diamonds. The panel keeps showing them, now at
  // 20 + 50 = 70, and the tickets wait for the second take.
  s.Shop().OnPurchaseComplete(0, 0, 0, 3, 0, true);
  EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), 70);
  EXPECT_EQ(s.PanelAmount(), "+70");
  s.Press("take");
  s.Press("take");
  EXPECT_EQ(s.Diamonds(), 70);
  EXPECT_EQ(s.Tickets(), 3) << "10 exchanged, 3 from the last bundle";
  EXPECT_FALSE(s.PanelShown());
  // The exchange goes through the same bundle path, so it counts as one of the three.
  EXPECT_EQ(s.Count("shopBundles"), 3);
}

// Both rows must end alike, with the wallet paid and nothing pending, though one lacks the panel
// stack and the other declines the popup.
TEST(ShopRewardPanel, PaysAtOnceWhenNoPanelCanShow) {
  const struct {
    const char* what;
    bool stack;
    bool usePopup;
  } cases[] = {{"no panel stack in the scene", false, true}, {"asked to pay at once", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Features features;
    features.stack = c.stack;
    ShopWorld s(features);
    ASSERT_TRUE(s.loaded);
    s.Shop().OnPurchaseComplete(15, 0, 0, 2, 0, c.usePopup);
    EXPECT_EQ(s.Diamonds(), 15);
    EXPECT_EQ(s.Tickets(), 2);
    EXPECT_FALSE(s.PanelShown());
    EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), 0);
  }
}

TEST(ShopRewardPanel, AKindWhoseFeatureIsAbsentStaysPendingAndSurvivesARestart) {
  Features features;
  features.spins = false;
  features.travel = false;
  auto store = engine::MakeMemoryPreferenceStore();
  // Taken before the store is moved into the world, which owns it from then on. The pointer is
  // read again further down, so `s` has to stay alive until then.
  engine::PreferenceStore* saved = store.get();
  ShopWorld s(features, kNoon, std::move(store));
  ASSERT_TRUE(s.loaded);
  s.Shop().OnPurchaseComplete(10, 3, 5, 0, 0, true);
  s.Press("takeAll");
  EXPECT_EQ(s.Diamonds(), 10);
  EXPECT_EQ(s.Shop().Pending(Kind::Spins), 3);
  EXPECT_EQ(s.Shop().Pending(Kind::TimeTravel), 5);
  EXPECT_FALSE(s.PanelShown()) << "nothing the panel can pay is left";
  // Runs one more frame, since an update that reopened the panel for the two unpayable kinds would
  // only show up here.
  s.Wait(1.0 / 60.0);
  EXPECT_FALSE(s.PanelShown());

  // The next run has the wheel and time travel: the panel offers what waited.
  auto again = engine::MakeMemoryPreferenceStore();
  // Only the pending text is carried over, which stands for the restart. The ten diamonds already
  // paid are not in it, so the panel opens on the wheel and not on diamonds.
  again->SetString(ShopController::PendingKey, saved->GetString(ShopController::PendingKey));
  ShopWorld next(Features{}, kNoon, std::move(again));
  ASSERT_TRUE(next.loaded);
  EXPECT_TRUE(next.PanelShown());
  EXPECT_EQ(next.PanelSprite(), "wheel");
  next.Press("takeAll");
  EXPECT_EQ(next.Spins()->added, std::vector<int32_t>{3});
  EXPECT_EQ(next.Travel()->travels, std::vector<int32_t>{300});
  // Once nothing is pending the key itself is removed, so a later start finds no reward to offer.
  EXPECT_FALSE(next.w.Store().HasKey(ShopController::PendingKey));
}

TEST(ShopRewardPanel, AnUnreadablePendingTextIsLoggedAndIgnored) {
  auto store = engine::MakeMemoryPreferenceStore();
  // The first number is readable, yet the text is dropped as a whole: diamonds stay at 0 below
  // instead of becoming 5.
  store->SetString(ShopController::PendingKey, "5,x,0");
  // Must exist before the world is built, because the complaint is logged while the scene loads.
  engine::LogCapture capture;
  ShopWorld s(Features{}, kNoon, std::move(store));
  ASSERT_TRUE(s.loaded);
  EXPECT_TRUE(capture.Contains("5,x,0"));
  EXPECT_FALSE(s.PanelShown());
  EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), 0);
}

// ---- the exchange ------------------------------------------------------------------------------

TEST(ShopExchange, TenTicketsBecomeFiftyDiamondsInThePanelAndFewerDoNothing) {
  // 9 is one short and 10 is the exact price. 25 shows that a press makes a single exchange: 25 -
  // 10 = 15 tickets remain, although another ten could be paid.
  const struct {
    int32_t tickets;
    int32_t ticketsAfter;
    int32_t pendingDiamonds;
  } cases[] = {{9, 9, 0}, {10, 0, 50}, {25, 15, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE("tickets " + std::to_string(c.tickets));
    ShopWorld s;
    ASSERT_TRUE(s.loaded);
    s.w.Game()->UpdateTickets(c.tickets);
    s.Press("exchange");
    EXPECT_EQ(s.Tickets(), c.ticketsAfter);
    EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), c.pendingDiamonds);
    EXPECT_EQ(s.PanelShown(), c.pendingDiamonds > 0);
    EXPECT_EQ(s.Count("ticketExchanges"), c.pendingDiamonds > 0 ? 1 : 0);
  }
}

// ---- free diamonds -----------------------------------------------------------------------------

bool Shown(ShopWorld& s, const char* object) { return s.w.Object(object)->ActiveSelf(); }

TEST(ShopFreeDiamonds, AVideoPaysThenThirtyMinutesOnTheGameClockBringTheOfferBack) {
  ShopWorld s;
  ASSERT_TRUE(s.loaded);
  EXPECT_TRUE(Shown(s, "free"));
  EXPECT_TRUE(Shown(s, "badge"));
  // The fake ad calls back inside Show, so by the time Press returns the video has ended and its
  // reward is pending.
  s.Press("free");
  EXPECT_EQ(s.Ads()->shows, 1);
  EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), 10);
  EXPECT_FALSE(s.w.Game()->isAdWatching);
  EXPECT_EQ(s.Count("freeDiamonds"), 1);
  EXPECT_FALSE(Shown(s, "free"));
  EXPECT_FALSE(Shown(s, "badge"));
  EXPECT_TRUE(Shown(s, "wait"));
  // No frame has run since the load, so the saved start is exactly kNoon, written as UTC text.
  EXPECT_EQ(s.w.Store().GetString(ShopController::FreeDiamondsKey), "2026-12-25T12:00:00Z");

  s.Press("free");  // hidden, but a stray press must not pay twice
  EXPECT_EQ(s.Ads()->shows, 1);

  // 600 of the 1800 seconds are gone, which leaves 1200, or 20 minutes. Wait steps the world
  // without touching `now`, so the countdown follows the game's frames.
  s.Wait(600.0);
  EXPECT_EQ(s.w.Get<engine::Label>("waitText")->Text(), "00:20:00");
  // This makes 1799 seconds in total, one short of the limit; the 2 seconds after it bring 1801
  // and the offer returns.
  s.Wait(1199.0);
  EXPECT_TRUE(Shown(s, "wait"));
  s.Wait(2.0);
  EXPECT_TRUE(Shown(s, "free"));
  EXPECT_TRUE(Shown(s, "badge"));
  EXPECT_EQ(s.w.Store().GetString(ShopController::FreeDiamondsKey), "");
}

TEST(ShopFreeDiamonds, TheWaitCarriesOverARestart) {
  // After 10 minutes away 1200 seconds remain, and the single frame takes that to about 1199.98,
  // shown as 00:19:59. After 31 minutes the wait is already over, so that row has no countdown to
  // compare.
  const struct {
    std::chrono::seconds away;
    bool available;
    const char* countdown;
  } cases[] = {{10min, false, "00:19:59"}, {31min, true, ""}};  // a frame in: whole seconds, rounded down
  for (const auto& c : cases) {
    SCOPED_TRACE(c.away.count());
    auto store = engine::MakeMemoryPreferenceStore();
    game::TimeManager::WriteSavedTime(*store, ShopController::FreeDiamondsKey, kNoon);
    ShopWorld s(Features{}, kNoon + c.away, std::move(store));
    ASSERT_TRUE(s.loaded);
    s.Wait(1.0 / 60.0);
    EXPECT_EQ(s.Shop().FreeDiamondsAvailable(), c.available);
    EXPECT_EQ(Shown(s, "free"), c.available);
    if (!c.available) {
      EXPECT_EQ(s.w.Get<engine::Label>("waitText")->Text(), c.countdown);
    }
  }
}

TEST(ShopFreeDiamonds, AnUnreadableOrFutureWaitStartStartsTheWaitAgainFromNow) {
  // The first text is not in the saved layout, and the second is well formed but lies a day after
  // kNoon. Both are logged and replaced by the current time, so the player waits the full 30
  // minutes.
  for (const std::string saved : {"25.12.2026 12:00:00", "2026-12-26T12:00:00Z"}) {
    SCOPED_TRACE(saved);
    auto store = engine::MakeMemoryPreferenceStore();
    store->SetString(ShopController::FreeDiamondsKey, saved);
    engine::LogCapture capture;
    ShopWorld s(Features{}, kNoon, std::move(store));
    ASSERT_TRUE(s.loaded);
    EXPECT_FALSE(capture.Lines().empty());
    EXPECT_FALSE(s.Shop().FreeDiamondsAvailable()) << "a changed clock never pays early";
    EXPECT_EQ(s.Shop().FreeDiamondsWaitStart(), kNoon);
    EXPECT_EQ(s.w.Store().GetString(ShopController::FreeDiamondsKey), "2026-12-25T12:00:00Z");
  }
}

TEST(ShopFreeDiamonds, AVideoClosedEarlyOrNotLoadedPaysNothingAndKeepsTheOffer) {
  const struct {
    const char* what;
    bool loaded;
    test::FakeAds::Outcome outcome;
    int shows;
  } cases[] = {{"closed early", true, test::FakeAds::Outcome::ClosedEarly, 1},
               {"no video loaded", false, test::FakeAds::Outcome::WatchedToEnd, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShopWorld s;
    ASSERT_TRUE(s.loaded);
    // Set after loading but before the press, as the fake reads both fields only when it is asked
    // for a video.
    s.Ads()->loaded = c.loaded;
    s.Ads()->outcome = c.outcome;
    s.Press("free");
    EXPECT_EQ(s.Ads()->shows, c.shows);
    EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), 0);
    // The watching flag has to be clear on these paths too, not only after a video that paid.
    EXPECT_FALSE(s.w.Game()->isAdWatching);
    // Without a reward no wait may start, so the player can try again at once.
    EXPECT_TRUE(s.Shop().FreeDiamondsAvailable());
    EXPECT_EQ(s.Count("freeDiamonds"), 0);
  }
}

TEST(ShopFreeDiamonds, ANoAdTicketPaysWithoutAVideo) {
  ShopWorld s;
  ASSERT_TRUE(s.loaded);
  s.w.Game()->UpdateNoAdTickets(1);
  s.Press("free");
  EXPECT_EQ(s.Ads()->shows, 0);
  // The ticket is spent in place of the video; the reward and the 30-minute wait are the same as
  // after watching one.
  EXPECT_EQ(s.w.Wallet()->noAdTicketsCount(), 0);
  EXPECT_EQ(s.Shop().Pending(Kind::Diamonds), 10);
  EXPECT_FALSE(s.Shop().FreeDiamondsAvailable());
}

}  // namespace
