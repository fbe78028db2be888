// The ads facade and its mediation over a scripted network: connecting when online, keeping
// the units loaded, and every show ending in its callbacks exactly once.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/scripted_device.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/services/ads/ad_button_handler.h"
#include "game/services/ads/ads.h"
#include "game/services/ads/mediation_sdk.h"
#include "game/services/ads/scripted_ad_network.h"

namespace {

using game::Ads;
using game::MediationSdk;
using game::ScriptedAdNetwork;
using AdType = game::Ads::AdType;

constexpr double kFrame = 1.0 / 60.0;
const std::string kInterstitial = "00000000000000a1";
const std::string kRewarded = "00000000000000b2";

// A world with a device, and a mediation over a scripted network registered with its facade.
struct AdsRig {
  // The world owns the device. The plain pointer is taken before the move and lets a test switch
  // the connection on and off.
  AdsRig() {
    auto made = std::make_unique<engine::ScriptedDevice>();
    device = made.get();
    world.SetService<engine::Device>(std::move(made));
  }

  // Makes the mediation (the connect routine starts at once) and registers it.
  MediationSdk& Start(bool hasUserConsent = true) {
    auto owned = std::make_unique<ScriptedAdNetwork>();
    network = owned.get();
    // The answers must be in place before the mediation is made, because its connect routine
    // starts at once and asks for the units when the device is online.
    network->loads = loads;
    auto sdk = std::make_unique<MediationSdk>(
        world, "test-sdk-key", hasUserConsent,
        std::vector<MediationSdk::AdUnit>{{AdType::Interstitial, kInterstitial}, {AdType::RewardedVideo, kRewarded}},
        std::move(owned));
    MediationSdk& made = *sdk;
    // Ownership passes to the facade, which keeps the first mediation it was given. After a second
    // Start, both the returned reference and `network` belong to the dropped one and must not be
    // used.
    ads().Init(std::move(sdk));
    return made;
  }
  Ads& ads() { return Ads::Of(world); }
  void Step(double seconds) {
    // Runs whole frames, so it can pass `seconds` by up to one frame. Tests around a delay leave a
    // margin of 0.1 s or more for that.
    for (double t = 0.0; t < seconds; t += kFrame) world.Step(kFrame);
  }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(world).Get(kind); }
  int Requests(const std::string& unit) const {
    return static_cast<int>(std::count(network->loadRequests.begin(), network->loadRequests.end(), unit));
  }

  engine::World world;
  engine::ScriptedDevice* device = nullptr;
  ScriptedAdNetwork* network = nullptr;
  // Used up from the front, one answer for each load request; once it is empty, requests are
  // filled. Set it before Start, which copies it.
  std::deque<ScriptedAdNetwork::LoadAnswer> loads;  // given to the network at Start
};

// Deriving from the rig lets tests use its members directly, while a test over a table can still
// make a separate rig for each row.
class AdsWorld : public ::testing::Test, public AdsRig {};

// What one show called back, in order.
struct Calls {
  // The callbacks capture `this`, so a Calls object must stay alive and in place for as long as
  // its show can still answer.
  std::vector<std::string> order;
  Ads::Action Completed() {
    return [this] { order.push_back("completed"); };
  }
  Ads::Action Closed() {
    return [this] { order.push_back("closed"); };
  }
};

// ---- registration and reachability -------------------------------------------------------

TEST_F(AdsWorld, InitTwiceKeepsTheFirstMediation) {
  MediationSdk& first = Start();
  // The second Start overwrites `network`, so the pointer to the network that stays in use is
  // saved first.
  ScriptedAdNetwork* firstNetwork = network;
  Start();
  EXPECT_EQ(ads().Mediation(), &first);
  // The dropped one's connect routine died with it: stepping on calls nothing freed.
  Step(4.0);
  EXPECT_EQ(firstNetwork->initializeCalls, 1);
}

TEST_F(AdsWorld, ABannerIsLoadedWheneverTheDeviceIsOnline) {
  EXPECT_FALSE(ads().Loaded(AdType::Banner)) << "no mediation yet";
  Start();
  // The rig registers no banner unit, so this answer comes from the connection alone. Once the
  // device is offline, the units that were filled count as not loaded either.
  EXPECT_TRUE(ads().Loaded(AdType::Banner));
  device->reachable = false;
  for (AdType type : {AdType::Banner, AdType::Interstitial, AdType::RewardedVideo})
    EXPECT_FALSE(ads().Loaded(type)) << static_cast<int>(type);
}

TEST_F(AdsWorld, OfflineNothingLoadsAndTheConnectRoutineKeepsWaiting) {
  device->reachable = false;
  MediationSdk& sdk = Start(/*hasUserConsent=*/false);
  Step(30.0);
  EXPECT_EQ(network->initializeCalls, 0);
  EXPECT_EQ(sdk.GetState(), MediationSdk::State::WaitingForNetwork);
  EXPECT_TRUE(network->loadRequests.empty());

  device->reachable = true;
  // The routine may have looked just before the device came back, so a whole retry interval has to
  // pass. The extra 0.1 s covers frame rounding.
  Step(MediationSdk::kConnectRetry + 0.1);
  EXPECT_EQ(network->initializeCalls, 1);
  EXPECT_EQ(network->sdkKey, "test-sdk-key");
  EXPECT_FALSE(network->hasUserConsent) << "the stored consent goes to the network, not a constant";
  EXPECT_EQ(sdk.GetState(), MediationSdk::State::Ready);
  // The rewarded unit is asked first although the rig lists the interstitial first. The answer
  // queues in the tests below count on this order.
  EXPECT_EQ(network->loadRequests, (std::vector<std::string>{kRewarded, kInterstitial}));
  EXPECT_TRUE(ads().Loaded(AdType::RewardedVideo));
  EXPECT_TRUE(ads().Loaded(AdType::Interstitial));
}

TEST_F(AdsWorld, LoadedOfATypeOutsideTheEnumerationIsFalseAndLogged) {
  MediationSdk& sdk = Start();
  engine::LogCapture log;
  EXPECT_FALSE(sdk.Loaded(static_cast<AdType>(7)));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Wrong argument type: 7!"));
}

// ---- shows -------------------------------------------------------------------------------

TEST_F(AdsWorld, EveryRewardedShowEndsInItsCallbacksOnce) {
  using Show = ScriptedAdNetwork::ShowOutcome;
  using Load = ScriptedAdNetwork::LoadAnswer;
  // In the last two rows the single queued answer goes to the rewarded unit, so there is nothing
  // to show. "closed" must come all the same, and WatchedToEnd must not turn into a reward.
  const struct {
    const char* name;
    std::deque<Load> loads;  // rewarded first, then interstitial
    Show show;
    std::vector<std::string> calls;
    const char* counted;     // the counter the show moves
  } cases[] = {
      {"watched to the end", {}, Show::WatchedToEnd, {"completed", "closed"}, "adsCompleted"},
      {"closed early", {}, Show::ClosedEarly, {"closed"}, "adsClosedEarly"},
      {"display fails", {}, Show::DisplayFails, {"closed"}, "adsFailed"},
      {"no fill: not loaded", {Load::NoFill}, Show::WatchedToEnd, {"closed"}, "adsNoFill"},
      {"load error: not loaded", {Load::Error}, Show::WatchedToEnd, {"closed"}, "adsFailed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each row starts the counters at zero and carries over no loaded units or
    // queued answers.
    AdsRig fresh;
    fresh.loads = c.loads;
    fresh.Start();
    fresh.network->nextShow = c.show;
    Calls calls;
    fresh.ads().Show(AdType::RewardedVideo, calls.Completed(), calls.Closed());
    EXPECT_EQ(calls.order, c.calls);
    // A failed load moves its counter without any show, so this asks for at least one and not
    // exactly one.
    EXPECT_GE(fresh.Count(c.counted), 1);
    // Two callbacks mean that the reward was earned, which is the first row alone.
    EXPECT_EQ(fresh.Count("adsCompleted"), c.calls.size() == 2 ? 1 : 0);
    // Nothing stuck: after the reload (at once, or 3 s after a failed load) the next show runs.
    fresh.Step(MediationSdk::kReloadDelay + 0.1);
    ASSERT_TRUE(fresh.ads().Loaded(AdType::RewardedVideo));
    fresh.network->nextShow = Show::WatchedToEnd;
    Calls next;
    fresh.ads().Show(AdType::RewardedVideo, next.Completed(), next.Closed());
    EXPECT_EQ(next.order, (std::vector<std::string>{"completed", "closed"}));
    EXPECT_EQ(calls.order, c.calls) << "the first show's callbacks ran again";
  }
}

// An interstitial that was shown gives "completed" without "closed", and one that could not be
// displayed gives "closed" without "completed". A caller has to handle both to go on in either
// case.
TEST_F(AdsWorld, AnInterstitialCompletesWhenItGoesAway) {
  Start();
  Calls calls;
  ads().Show(AdType::Interstitial, calls.Completed(), calls.Closed());
  EXPECT_EQ(calls.order, (std::vector<std::string>{"completed"}));
  network->nextShow = ScriptedAdNetwork::ShowOutcome::DisplayFails;
  Calls failed;
  ads().Show(AdType::Interstitial, failed.Completed(), failed.Closed());
  EXPECT_EQ(failed.order, (std::vector<std::string>{"closed"})) << "a failed display is reported";
}

TEST_F(AdsWorld, CallbacksAreOneShotWhateverTheNetworkRepeats) {
  Start();
  // The ad now stays on screen until FinishShow, which leaves room for a second show and for
  // repeated events.
  network->holdShows = true;
  Calls calls;
  ads().Show(AdType::RewardedVideo, calls.Completed(), calls.Closed());
  EXPECT_TRUE(calls.order.empty()) << "still on screen";
  Calls meanwhile;
  ads().Show(AdType::RewardedVideo, meanwhile.Completed(), meanwhile.Closed());
  EXPECT_EQ(meanwhile.order, (std::vector<std::string>{"closed"})) << "a second show while one is up ends at once";

  // In all, the reward arrives three times and the hidden event twice. Each callback may run once;
  // a second "completed" would pay the player twice.
  network->SendReward(kRewarded);
  network->SendReward(kRewarded);
  network->FinishShow(ScriptedAdNetwork::ShowOutcome::WatchedToEnd);  // reward and hidden again
  network->SendHidden(kRewarded);
  EXPECT_EQ(calls.order, (std::vector<std::string>{"completed", "closed"}));

  // A later show without callbacks pays nobody, least of all the previous feature.
  network->holdShows = false;
  ads().Show(AdType::RewardedVideo);
  network->SendReward(kRewarded);
  EXPECT_EQ(calls.order.size(), 2u);
  // The two are the held show and the one without callbacks. Neither the repeated rewards nor the
  // show that was turned away adds to the count.
  EXPECT_EQ(Count("adsCompleted"), 2);
}

TEST_F(AdsWorld, AFailedLoadIsRetriedFromTheFrameLoopUntilItFills) {
  using Load = ScriptedAdNetwork::LoadAnswer;
  // The rewarded unit fails at 0 s, gets no fill on the retry at about 3 s, and finds the queue
  // empty at about 6 s, which fills it. The steps below stop at about 2.8, 3.2 and 6.3 s, on
  // either side of those moments.
  loads = {Load::Error, Load::Fill, Load::NoFill};  // rewarded fails, interstitial fills, retry: no fill
  Start();
  EXPECT_EQ(Requests(kRewarded), 1);
  EXPECT_FALSE(ads().Loaded(AdType::RewardedVideo));
  Step(MediationSdk::kReloadDelay - 0.2);
  EXPECT_EQ(Requests(kRewarded), 1) << "not before 3 s";
  Step(0.4);
  EXPECT_EQ(Requests(kRewarded), 2);
  EXPECT_FALSE(ads().Loaded(AdType::RewardedVideo));
  Step(MediationSdk::kReloadDelay + 0.1);
  EXPECT_EQ(Requests(kRewarded), 3);
  EXPECT_TRUE(ads().Loaded(AdType::RewardedVideo));
  EXPECT_EQ(Requests(kInterstitial), 1) << "a loaded unit is not asked again";
  EXPECT_EQ(Count("adsFailed"), 1);
  EXPECT_EQ(Count("adsNoFill"), 1);
}

TEST_F(AdsWorld, WithoutAMediationAShowStillEnds) {
  // Start is not called, so the facade itself has to run the closed callback. Without it, a
  // feature waiting for the end of the ad would wait forever.
  Calls calls;
  ads().Show(AdType::RewardedVideo, calls.Completed(), calls.Closed());
  EXPECT_EQ(calls.order, (std::vector<std::string>{"closed"}));
}

// ---- the ad button -----------------------------------------------------------------------

TEST_F(AdsWorld, AnAdButtonFollowsLoadEventsAndNetworkDrops) {
  engine::SceneObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::SceneObject* object = world.CreateObject("WatchButton", canvas);
  engine::UiTransform::Of(*object).SetSizeDelta({200, 100});
  object->AddComponent<engine::Image>();
  auto* button = object->AddComponent<engine::Button>();
  // The object is inactive while the handler is added, so _adType is set before the handler is
  // first enabled.
  object->SetActive(false);
  auto* handler = object->AddComponent<game::AdButtonHandler>();
  handler->_adType = AdType::Interstitial;

  Start();
  // The loads asked for in Start are answered already, so this holds back the reload after the
  // next show.
  network->holdLoads = true;
  // The units were asked for at once; hold the next answers by failing them first.
  network->loads = {};
  object->SetActive(true);
  EXPECT_TRUE(button->Interactable()) << "both units loaded at the start";

  Calls calls;
  ads().Show(AdType::Interstitial, calls.Completed(), calls.Closed());  // shown, reload held
  // The show used up the unit and its reload is held, so a new look must turn the button off. The
  // test asks for that look itself; the next change has to come from the loaded event.
  handler->CheckAdState();
  EXPECT_FALSE(button->Interactable()) << "the interstitial is on its way";
  network->AnswerLoads();
  EXPECT_TRUE(button->Interactable()) << "the loaded event turned it on";

  // Both steps are needed: Loaded() reads the device's state, and the event is what makes the
  // handler look at it again.
  device->reachable = false;
  game::EventHandler::Of(world).OnInternetConnectionFailEvent();
  EXPECT_FALSE(button->Interactable()) << "the network dropped";
  device->reachable = true;
  game::EventHandler::Of(world).OnInternetConnectionEvent();
  EXPECT_TRUE(button->Interactable());

  // The device is offline and the event is raised, so a handler still listening would turn the
  // button off. That it stays on shows that disabling ended the subscription.
  object->SetActive(false);
  device->reachable = false;
  game::EventHandler::Of(world).OnInternetConnectionFailEvent();
  EXPECT_TRUE(button->Interactable()) << "a disabled handler no longer listens";
}

}  // namespace
