// The house network end to end: its loads take their time and may find nothing, its card
// covers the screen with a countdown, and a rewarded video pays only when watched to the end.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/services/ads/ads.h"
#include "game/services/ads/house_ad_network.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
using AdType = game::Ads::AdType;

game::HouseAdSettings Settings(double fillRate) {
  game::HouseAdSettings settings = game::ReadHouseAdSettings();
  settings.fillRate = fillRate;
  settings.loadDelay = 2.0;
  settings.rewardedLength = 10.0;
  settings.interstitialLength = 5.0;
  settings.closeDelay = 4.0;
  settings.closeAfterEnd = 3.0;
  return settings;
}

struct HouseRun {
  explicit HouseRun(double fillRate) {
    game::GameAppOptions options;
    options.makeAdNetwork = [fillRate](engine::World& world) {
      return std::make_unique<game::HouseAdNetwork>(world, Settings(fillRate));
    };
    app = std::make_unique<game::GameApp>(options);
    started = app->Start();
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) app->Frame(kFrame);
  }
  game::Ads& ads() { return game::Ads::Of(app->World()); }
  engine::UiSystem& ui() { return engine::UiSystem::Get(app->World()); }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(app->World()).Get(kind); }

  std::unique_ptr<game::GameApp> app;
  bool started = false;
};

struct Calls {
  std::vector<std::string> order;
};

TEST(HouseAds, LoadsTakeTheirDelayAndANetworkWithoutFillRetries) {
  engine::Log::SetStandardErrorEnabled(false);
  HouseRun filled(1.0);
  ASSERT_TRUE(filled.started);
  filled.Run(1.5);
  EXPECT_FALSE(filled.ads().Loaded(AdType::RewardedVideo)) << "the load takes 2 s";
  filled.Run(1.0);
  EXPECT_TRUE(filled.ads().Loaded(AdType::RewardedVideo));
  EXPECT_TRUE(filled.ads().Loaded(AdType::Interstitial));

  HouseRun empty(0.0);
  ASSERT_TRUE(empty.started);
  empty.Run(12.0);  // loads every 2 s + 3 s
  EXPECT_FALSE(empty.ads().Loaded(AdType::RewardedVideo));
  EXPECT_GE(empty.Count("adsNoFill"), 4) << "both units asked again and again";
  engine::Log::SetStandardErrorEnabled(true);
}

TEST(HouseAds, ARewardedCardPaysOnlyWhenWatchedToTheEndAndNeverStaysUp) {
  engine::Log::SetStandardErrorEnabled(false);
  HouseRun run(1.0);
  ASSERT_TRUE(run.started);
  run.Run(3.0);
  ASSERT_TRUE(run.ads().Loaded(AdType::RewardedVideo));

  // Closed early: the close button comes after 4 s; closing pays nothing.
  Calls early;
  run.ads().Show(
      AdType::RewardedVideo, [&] { early.order.push_back("completed"); }, [&] { early.order.push_back("closed"); });
  run.Run(kFrame);
  EXPECT_TRUE(run.ui().IsVisible("HouseAd"));
  EXPECT_FALSE(run.ui().IsVisible("HouseAd/CloseButton"));
  EXPECT_NE(run.ui().TextOf("HouseAd/Countdown").find("10"), std::string::npos) << run.ui().TextOf("HouseAd/Countdown");
  run.Run(2.0);  // the location loads meanwhile; the card is in the persistent scene
  EXPECT_TRUE(run.ui().IsVisible("HouseAd"));
  // The card takes the touches meant for what lies under it.
  engine::SceneObject* hit = run.ui().HitTest(run.ui().ScreenSize() * 0.5f);
  while (hit && hit->Parent()) hit = hit->Parent();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Name(), "HouseAd");
  run.Run(2.5);
  ASSERT_TRUE(run.ui().IsVisible("HouseAd/CloseButton"));
  ASSERT_TRUE(run.ui().Click("HouseAd/CloseButton"));
  EXPECT_EQ(early.order, (std::vector<std::string>{"closed"}));
  EXPECT_FALSE(run.ui().IsVisible("HouseAd"));
  EXPECT_EQ(run.Count("adsClosedEarly"), 1);

  // Watched to the end: the reward, then the card closes by itself.
  run.Run(2.5);  // the reload
  ASSERT_TRUE(run.ads().Loaded(AdType::RewardedVideo));
  Calls watched;
  run.ads().Show(
      AdType::RewardedVideo, [&] { watched.order.push_back("completed"); },
      [&] { watched.order.push_back("closed"); });
  run.Run(10.2);
  EXPECT_EQ(watched.order, (std::vector<std::string>{"completed"}));
  run.Run(3.0);
  EXPECT_EQ(watched.order, (std::vector<std::string>{"completed", "closed"}));
  EXPECT_FALSE(run.ui().IsVisible("HouseAd"));
  EXPECT_EQ(early.order.size(), 1u) << "the first show's callbacks never ran again";
  EXPECT_EQ(run.Count("adsShown"), 2);
  EXPECT_EQ(run.Count("adsCompleted"), 1);
  engine::Log::SetStandardErrorEnabled(true);
}

}  // namespace
