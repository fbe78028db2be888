// The start chain through the terms popup: a first start asks, accepting starts the ads and
// the loading, a later start goes straight on; and the game controller's timed interstitials
// over the scripted network.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/platform/scripted_device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/services/ads/ads.h"
#include "game/services/ads/mediation_sdk.h"
#include "game/services/ads/scripted_ad_network.h"
#include "game/services/ads/terms_service_dialog.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A window-like start (the terms are asked) over a scripted device and ad network.
struct Start {
  // Both factories give the app an owning pointer and keep a plain one, so device and network may
  // be used only while app lives. Their null initialisers run before this body, so what the
  // factories store is not overwritten.
  explicit Start(const std::filesystem::path& saveDir = {}, bool askTerms = true) {
    game::GameAppOptions options;
    options.saveDir = saveDir;
    options.askTerms = askTerms;
    options.makeDevice = [this] {
      auto made = std::make_unique<engine::ScriptedDevice>();
      device = made.get();
      return made;
    };
    options.makeAdNetwork = [this](engine::World&) {
      auto made = std::make_unique<game::ScriptedAdNetwork>();
      network = made.get();
      return made;
    };
    app = std::make_unique<game::GameApp>(options);
    started = app->Start();
    // One frame runs before any test looks, so the checks that follow construction directly see a
    // start chain that has already taken a step.
    if (started) app->Frame(kFrame);
  }
  engine::UiSystem& ui() { return engine::UiSystem::Get(app->World()); }
  void Run(double seconds) {
    // Time is fed in frames of a sixtieth, so Run(5.0) is about 300 calls to Frame. Game time
    // advances without the test having to sleep.
    for (double t = 0.0; t < seconds; t += kFrame) app->Frame(kFrame);
  }
  // The default of 0 makes a key that was never written count as not accepted.
  bool Accepted() { return app->Prefs().GetInt("accept_termsofservice", 0) == 1; }
  bool AcceptInteractable() {
    // A button that cannot be found reads as not interactable instead of crashing the test.
    auto* button = ui().FindControl<engine::Button>("TermsPopup/Card/AcceptButton");
    return button && button->Interactable();
  }

  std::unique_ptr<game::GameApp> app;
  engine::ScriptedDevice* device = nullptr;
  game::ScriptedAdNetwork* network = nullptr;
  bool started = false;
};

TEST(TermsChain, AFirstStartWaitsForBothTogglesThenGoesOnToTheLocation) {
  engine::Log::SetStandardErrorEnabled(false);
  Start s;
  ASSERT_TRUE(s.started);
  EXPECT_TRUE(s.ui().IsVisible("TermsPopup"));
  EXPECT_FALSE(s.ui().TextOf("TermsPopup/Card/Title").empty());
  EXPECT_FALSE(s.AcceptInteractable()) << "both toggles start off";

  // Accepting with the toggles off saves nothing and starts nothing.
  s.ui().Click("TermsPopup/Card/AcceptButton");
  // Six seconds is more than the five that bring an accepted start to the location below, so a
  // chain that ignored the missing consent would have moved on by now.
  s.Run(6.0);
  EXPECT_FALSE(s.Accepted());
  // The mediation object exists only once the ad start has been reached, so null here shows that
  // the ads wait behind the popup too.
  EXPECT_EQ(game::Ads::Of(s.app->World()).Mediation(), nullptr);
  EXPECT_EQ(s.app->Scenes().ActiveSceneName(), "startup") << "the chain waits for the player";

  ASSERT_TRUE(s.ui().Click("TermsPopup/Card/Toggle0"));
  EXPECT_FALSE(s.AcceptInteractable()) << "one toggle is not enough";
  ASSERT_TRUE(s.ui().Click("TermsPopup/Card/Toggle1"));
  EXPECT_TRUE(s.AcceptInteractable());
  ASSERT_TRUE(s.ui().Click("TermsPopup/Card/AcceptButton"));
  EXPECT_TRUE(s.Accepted());
  EXPECT_FALSE(s.ui().IsVisible("TermsPopup"));
  ASSERT_NE(game::Ads::Of(s.app->World()).Mediation(), nullptr) << "accepting leads on to the ad start";
  EXPECT_EQ(s.network->sdkKey.size(), 86u) << "the key comes from the settings";

  s.Run(5.0);
  EXPECT_EQ(s.app->Scenes().ActiveSceneName(), "location1");
  EXPECT_TRUE(game::Ads::Of(s.app->World()).Loaded(game::Ads::AdType::RewardedVideo));
  engine::Log::SetStandardErrorEnabled(true);
}

TEST(TermsChain, ALaterStartSkipsThePopup) {
  engine::Log::SetStandardErrorEnabled(false);
  test::TempFolder folder("island-terms");
  {
    // The inner block ends the first run, app included, before the second opens the same folder.
    // The accepted terms can then reach the second run only through what was saved there.
    Start first(folder.Path());
    ASSERT_TRUE(first.started);
    first.ui().Click("TermsPopup/Card/Toggle0");
    first.ui().Click("TermsPopup/Card/Toggle1");
    first.ui().Click("TermsPopup/Card/AcceptButton");
    ASSERT_TRUE(first.Accepted());
    first.app->Quit();
  }
  Start second(folder.Path());
  ASSERT_TRUE(second.started);
  EXPECT_FALSE(second.ui().IsVisible("TermsPopup"));
  // Nothing was clicked in this run, so the chain has reached the ad start by itself within the
  // constructor's Start and single frame.
  EXPECT_NE(game::Ads::Of(second.app->World()).Mediation(), nullptr);
  second.Run(5.0);
  EXPECT_EQ(second.app->Scenes().ActiveSceneName(), "location1");
  engine::Log::SetStandardErrorEnabled(true);
}

TEST(TermsChain, TheTermsLinkOpensThroughTheDevice) {
  engine::Log::SetStandardErrorEnabled(false);
  Start s;
  ASSERT_TRUE(s.started);
  engine::UiSystem& ui = s.ui();
  // The layout is brought up to date first, because the scan below works with screen positions.
  ui.UpdateLayout();
  auto* body = ui.FindControl<engine::Label>("TermsPopup/Card/Body");
  ASSERT_NE(body, nullptr);
  // Look over the body for the first point on a link, and tap it.
  const glm::vec2 centre = *ui.ScreenCenter("TermsPopup/Card/Body");
  // A negative x means no link found yet, and both loops stop as soon as it turns positive or
  // zero. The scan covers 200 units above and below the body's centre in steps of 4, so at most
  // 100 rows.
  glm::vec2 onLink{-1.0f};
  for (float y = centre.y - 200.0f; y < centre.y + 200.0f && onLink.x < 0; y += 4.0f)
    for (float x = 0.0f; x < ui.ScreenSize().x && onLink.x < 0; x += 4.0f)
      if (body->LinkAt({x, y}) >= 0) onLink = {x, y};
  ASSERT_GE(onLink.x, 0.0f) << "the body names its links";
  // The id is copied before the tap, so the comparison does not depend on what the body does
  // afterwards.
  const std::string id(body->LinkIdAt(onLink));
  ui.ClickAt(onLink);
  ASSERT_EQ(s.device->openedUrls.size(), 1u);
  EXPECT_EQ(s.device->openedUrls[0], id);
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(id.rfind("https://", 0), 0u);
  EXPECT_EQ(game::EventCounters::Of(s.app->World()).Get("linksOpened"), 1);
  engine::Log::SetStandardErrorEnabled(true);
}

TEST(TimedInterstitials, AFailedShowLeavesNothingWatchingSoTheNextOneComes) {
  engine::Log::SetStandardErrorEnabled(false);
  Start s({}, /*askTerms=*/false);
  ASSERT_TRUE(s.started);
  // A player who has answered the review question and the community card: nothing holds the
  // timed interstitials back, and no card covers them.
  s.app->Prefs().SetInt("review_question_state", 2);
  s.app->Prefs().SetInt("comunity_ads", 1);
  s.Run(5.0);
  ASSERT_EQ(s.app->Scenes().ActiveSceneName(), "location1");
  // The outcome is set before the long run because the show is started by the controller's own
  // timer, not by a call from the test.
  s.network->nextShow = game::ScriptedAdNetwork::ShowOutcome::DisplayFails;
  s.Run(160.0);
  // Exactly one request must fall into these 160 s. The second window has the same length, so the
  // total of two further down means one more show and no quick repeat of the failed one.
  ASSERT_EQ(s.network->showRequests.size(), 1u) << "the first timed interstitial";
  const game::GameController* controller = game::GameController::Instance();
  ASSERT_NE(controller, nullptr);
  EXPECT_FALSE(controller->isAdWatching) << "the failed display was reported";

  s.network->nextShow = game::ScriptedAdNetwork::ShowOutcome::WatchedToEnd;
  s.Run(160.0);
  EXPECT_EQ(s.network->showRequests.size(), 2u);
  EXPECT_FALSE(controller->isAdWatching);
  // Both shows were requested but only the second was watched, so the failed display must not have
  // been counted as completed.
  EXPECT_EQ(game::EventCounters::Of(s.app->World()).Get("adsCompleted"), 1);
  engine::Log::SetStandardErrorEnabled(true);
}

}  // namespace

namespace {

TEST(OfflineRun, TheLocationPlaysWhileTheAdsWaitForTheNetwork) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.offline = true;  // what island-sim --offline sets
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  // 20 * 60 frames of a sixtieth are 20 s of game time, in which the location has to load although
  // the ads never get a connection.
  for (int i = 0; i < 20 * 60; ++i) app.Frame(kFrame);
  EXPECT_EQ(app.Scenes().ActiveSceneName(), "location1");
  // Mediation() hands out a more general type, and the state is read from MediationSdk. The cast
  // gives null if some other network was built, which the assertion catches before the pointer is
  // used.
  auto* sdk = dynamic_cast<game::MediationSdk*>(game::Ads::Of(app.World()).Mediation());
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(sdk->GetState(), game::MediationSdk::State::WaitingForNetwork);
  EXPECT_FALSE(game::Ads::Of(app.World()).Loaded(game::Ads::AdType::Banner));

  // The override takes effect in the running game with no restart. The 240 frames that follow give
  // the ad start 4 s to notice the network and become ready.
  app.GetDevice().SetNetworkReachableOverride(true);
  for (int i = 0; i < 4 * 60; ++i) app.Frame(kFrame);
  EXPECT_EQ(sdk->GetState(), game::MediationSdk::State::Ready) << "the connect routine was still looking";
  engine::Log::SetStandardErrorEnabled(true);
}

}  // namespace
