// The review prompt of location 1: when the question comes, what each answer leaves in the
// store, the store page it opens, and the community card's one-time diamonds.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/platform/scripted_device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/player_data.h"
#include "game/features/review/review_handler.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace {

// Coarse frames keep the long waits cheap: 300 s of game time are 6000 frames.
constexpr double kFrame = 1.0 / 20.0;
// Popup indices as the panels controller numbers them; the reward panel is 9 in the tests below.
constexpr int kQuestion = 14, kComunity = 7;
// The two waits run one after the other: the first look, then the wait before the question.
constexpr double kFirstAsk = game::ReviewHandler::kFirstLook + game::ReviewHandler::kFirstWait;

class ReviewTest : public ::testing::Test {
 protected:
  // `saved` runs after the app has started, when its store exists, but before location 1 is
  // reached, so the review handler finds the values when it begins.
  void Start(bool guided = false, const std::function<void(engine::PreferenceStore&)>& saved = {}) {
    engine::Log::SetStandardErrorEnabled(false);
    game::GameAppOptions options;
    options.guideNewPlayer = guided;
    options.makeDevice = [this] {
      auto made = std::make_unique<engine::ScriptedDevice>();
      // The app owns the device; this pointer is only for looking at it and is good as long as
      // `app` lives.
      device = made.get();
      return made;
    };
    app = std::make_unique<game::GameApp>(options);
    ASSERT_TRUE(app->Start());
    if (saved) saved(app->Prefs());
    ASSERT_TRUE(RunUntil([this] { return app->Scenes().ActiveSceneName() == "location1"; }, 12.0));
    review = game::ReviewHandler::Instance();
    ASSERT_NE(review, nullptr);
    panels = game::UIPanelsController::Instance();
    ASSERT_NE(panels, nullptr);
  }

  // The condition is tested before each frame and once after the last, so one that already holds
  // costs no frame. The time is the game's own: 4 s are 80 frames, however long they take to run.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app->Frame(kFrame);
    }
    return done();
  }
  void Run(double seconds) { RunUntil([] { return false; }, seconds); }
  bool QuestionShown() { return panels->IsPopupShown(kQuestion); }
  bool ComunityShown() { return panels->IsPopupShown(kComunity); }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app->World()); }
  int64_t Asked() { return game::EventCounters::Of(app->World()).Get("reviewAsked"); }

  std::unique_ptr<game::GameApp> app;
  engine::ScriptedDevice* device = nullptr;
  game::ReviewHandler* review = nullptr;
  game::UIPanelsController* panels = nullptr;
};

TEST_F(ReviewTest, LaterAsksOnceMoreFiveMinutesOnAndASecondLaterEndsIt) {
  Start();
  // Stops 2 s early, and the 4 s allowed next reach 2 s past the due time, so the question must
  // come within 2 s of it on either side.
  Run(kFirstAsk - 2.0);
  EXPECT_FALSE(QuestionShown()) << "not before " << kFirstAsk << " s";
  ASSERT_TRUE(RunUntil([this] { return QuestionShown(); }, 4.0));
  EXPECT_FALSE(ComunityShown()) << "the community card waits for the answer";

  Run(0.5);  // the card's pop-in
  ASSERT_TRUE(Ui().Click("LaterButton"));
  // State 1 is one "later", with another question to come. State 4 is the second "later" and 2 a
  // finished review; neither asks again.
  EXPECT_EQ(review->reviewQuestionState, 1);
  EXPECT_EQ(app->Prefs().GetInt("review_question_state", -1), 1);
  ASSERT_TRUE(RunUntil([this] { return ComunityShown(); }, 1.0)) << "the community card follows the answer";
  Run(0.5);
  ASSERT_TRUE(Ui().Click("NoThanksButton"));

  // At most 1.5 s have passed since the click on "later", so this run ends at least 0.5 s before
  // the 300 s are up, and the 4 s after it reach beyond them.
  Run(game::ReviewHandler::kLaterWait - 2.0);
  EXPECT_FALSE(QuestionShown());
  ASSERT_TRUE(RunUntil([this] { return QuestionShown(); }, 4.0)) << "asked again 300 s after \"later\"";
  EXPECT_EQ(Asked(), 2);
  Run(0.5);
  ASSERT_TRUE(Ui().Click("LaterButton"));
  EXPECT_EQ(review->reviewQuestionState, 4);
  EXPECT_EQ(app->Prefs().GetInt("review_question_state", -1), 4);
  Run(1.0);  // the card's close
  // 700 s cover more than two further waits of 300 s, and the run stops at once if the question
  // shows.
  EXPECT_FALSE(RunUntil([this] { return QuestionShown(); }, 700.0)) << "a second \"later\" is final";
  EXPECT_FALSE(ComunityShown()) << "answered once, the community card is gone for good";
}

TEST_F(ReviewTest, RateOpensTheStorePageAndFinishes) {
  Start();
  ASSERT_TRUE(RunUntil([this] { return QuestionShown(); }, kFirstAsk + 4.0));
  EXPECT_EQ(review->ReviewQuestionState(), 0) << "timed interstitials wait while it is 0";
  Run(0.5);  // the card's pop-in
  // The full path is needed because the community card has a MainButton too.
  ASSERT_TRUE(Ui().Click("ReviewQuestionPopup/PopupCard/Card/MainButton"));
  EXPECT_EQ(review->ReviewQuestionState(), 2);
  EXPECT_EQ(app->Prefs().GetInt("review_question_state", -1), 2);
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(device->openedUrls.size(), 1u);
  EXPECT_EQ(device->openedUrls[0], review->_androidLink);
}

TEST_F(ReviewTest, AnEmptyStoreLinkOpensNothing) {
  Start();
  review->_androidLink.clear();
  // Both calls are made directly, without the card. The answer must still be stored as 2 although
  // no page could open.
  review->OpenReview();
  review->SetReviewState(true);
  EXPECT_TRUE(device->openedUrls.empty());
  EXPECT_EQ(review->reviewQuestionState, 2);
}

TEST_F(ReviewTest, AFinishedPlayerSeesOnlyTheCommunityCardUntilItIsAnswered) {
  Start(false, [](engine::PreferenceStore& store) { store.SetInt("review_question_state", 2); });
  // With the question already settled there is nothing to wait for, so the card comes at the first
  // look, without `kFirstWait`.
  ASSERT_TRUE(RunUntil([this] { return ComunityShown(); }, game::ReviewHandler::kFirstLook + 2.0));
  EXPECT_FALSE(QuestionShown());

  const int32_t diamonds = game::PlayerData::Instance()->playerDiamonds();
  Run(0.5);
  ASSERT_TRUE(Ui().Click("ComunityPopup/PopupCard/Card/MainButton"));
  EXPECT_EQ(app->Prefs().GetInt("comunity_ads", 0), 1);
  // The diamonds come through the shop's reward panel: take them there.
  ASSERT_TRUE(RunUntil([this] { return panels->IsPopupShown(9); }, 2.0));
  Run(0.5);
  // The condition itself clicks, so the press is tried again each frame until the button accepts
  // it or the panel has gone.
  ASSERT_TRUE(RunUntil([this] { return Ui().Click("RewardPanel/Card/TakeButton") || !panels->IsPopupShown(9); }, 3.0));
  // Only waits for the payment to arrive. Its result is ignored because the exact check follows,
  // which also catches a payment above 15.
  RunUntil([&] { return game::PlayerData::Instance()->playerDiamonds() >= diamonds + 15; }, 3.0);
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), diamonds + 15);

  review->CheckComunityAds(true);  // a second press while the card closes
  // Long enough for a second reward to come through if the repeated call had started one.
  Run(3.0);
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), diamonds + 15) << "paid once";
}

TEST_F(ReviewTest, NoThanksKeepsTheAnswerAndPaysNothing) {
  Start(false, [](engine::PreferenceStore& store) { store.SetInt("review_question_state", 4); });
  ASSERT_TRUE(RunUntil([this] { return ComunityShown(); }, game::ReviewHandler::kFirstLook + 2.0));
  const int32_t diamonds = game::PlayerData::Instance()->playerDiamonds();
  Run(0.5);
  ASSERT_TRUE(Ui().Click("NoThanksButton"));
  Run(2.0);
  // The same value as after a visit: the key records that the card was answered, not that it paid.
  EXPECT_EQ(app->Prefs().GetInt("comunity_ads", 0), 1);
  EXPECT_FALSE(panels->IsPopupShown(9));
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), diamonds);
}

// A player in the first guided steps isn't asked: the show looks again every minute until the
// steps are over.
TEST_F(ReviewTest, WaitsForTheFirstGuidedStepsLookingAgainEveryMinute) {
  Start(/*guided=*/true);
  // The look at `kFirstAsk` finds the guided steps unfinished and sets the next one
  // `kTutorialWait` ahead. One second later that much less remains, which is why the bounds below
  // allow a 2 s range.
  Run(kFirstAsk + 1.0);
  EXPECT_FALSE(QuestionShown());
  EXPECT_EQ(Asked(), 0);
  const double dueIn = review->ShowDueIn();
  EXPECT_GT(dueIn, game::ReviewHandler::kTutorialWait - 2.0);
  EXPECT_LE(dueIn, game::ReviewHandler::kTutorialWait);
  // Three more looks fall in this time, and each must put the question off again instead of asking
  // or giving up.
  Run(game::ReviewHandler::kTutorialWait * 3);
  EXPECT_FALSE(QuestionShown());
  EXPECT_GT(review->ShowDueIn(), 0.0) << "still looking";
}

}  // namespace
