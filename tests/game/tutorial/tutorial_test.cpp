// The tutorial of location 1, played through the interface the way a first-time player does:
// whatever the hand points at is pressed, and the steps must come in their order with their
// hints, pay what they promise for free, and keep their progress under the right keys.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/island-sim/bot_habit.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/player_data.h"
#include "game/features/random_tasks/random_tasks_handler.h"
#include "game/features/spinner/spinner_controller.h"
#include "game/features/tasks/rewarded_tasks_manager.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// The lessons their features start on the way, under their saved keys at location 1.
constexpr const char* kTasksDone = "tutorial_tasks.1";
constexpr const char* kCollectionDone = "tutorial_collection.1";
constexpr const char* kProductionDone = "tutorial_production.1";
constexpr const char* kRandomTasksDone = "tutorial_random_tasks.1";

// A player who has been through the lessons the features start on the way: the main sequence
// then runs alone.
void LessonsOnTheWayDone(engine::PreferenceStore& store) {
  for (const char* key : {kTasksDone, kCollectionDone, kProductionDone, kRandomTasksDone}) store.SetInt(key, 1);
}

class TutorialTest : public ::testing::Test {
 protected:
  // `saved` is written to the store before the location loads (a returning player's keys).
  void Start(bool guided, const std::function<void(engine::PreferenceStore&)>& saved = {}) {
    engine::Log::SetStandardErrorEnabled(false);
    game::GameAppOptions options;
    options.guideNewPlayer = guided;
    app = std::make_unique<game::GameApp>(options);
    ASSERT_TRUE(app->Start());
    if (saved) saved(app->Prefs());
    ASSERT_TRUE(RunUntil([this] { return app->Scenes().ActiveSceneName() == "location1"; }, 12.0));
    Run(3.0);  // the black cover fades off the island before the HUD takes presses
    tutorial = game::TutorialController::Instance();
    ASSERT_NE(tutorial, nullptr);
  }

  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app->Frame(kFrame);
    }
    return done();
  }
  void Run(double seconds) { RunUntil([] { return false; }, seconds); }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app->World()); }
  int64_t Count(std::string_view kind) { return game::EventCounters::Of(app->World()).Get(kind); }

  // Presses the control under the hand, as a player would: the list is wheeled until the
  // control shows. False when nothing is pointed at or the press didn't land.
  bool PressHand() {
    engine::SceneObject* target = tutorial->CurrentTarget();
    game::GameController* game = game::GameController::Instance();
    if (!target || !game) return false;
    sim::BotContext bot{app->World(), Ui(), *game};
    const std::string path = bot.PathOf(*target);
    for (int wheel = 0; wheel < 40 && !bot.ScrollIntoView(path); ++wheel) app->Frame(kFrame);
    return bot.Press(path);
  }

  // The hole is lit over the control the hand points at.
  void ExpectHoleOverTarget() {
    engine::SceneObject* target = tutorial->CurrentTarget();
    engine::SceneObject* hole = Ui().FindUiObject("TutorialOverlay/Guide/HoleFrame");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(hole, nullptr);
    Ui().UpdateLayout();
    const engine::UiRect lit = engine::UiTransform::Find(*hole)->ScreenRect();
    const engine::UiRect control = engine::UiTransform::Find(*target)->ScreenRect();
    const glm::vec2 centre = control.Min() + 0.5f * control.Size();
    EXPECT_TRUE(lit.x <= centre.x && centre.x <= lit.x + lit.width && lit.y <= centre.y && centre.y <= lit.y + lit.height)
        << tutorial->CurrentHint();
    EXPECT_TRUE(Ui().IsVisible("TutorialOverlay/Hand"));
    EXPECT_TRUE(Ui().IsVisible("TutorialOverlay/Guide"));
  }

  std::unique_ptr<game::GameApp> app;
  game::TutorialController* tutorial = nullptr;
};

// ---- a first-time player ---------------------------------------------------------------------

TEST_F(TutorialTest, AFirstTimePlayerIsLedThroughEveryMainStepInOrder) {
  Start(/*guided=*/true, LessonsOnTheWayDone);
  struct Step {
    int32_t state;
    std::vector<std::string> hints;  // in the order they show
  };
  const std::vector<Step> steps = {
      {0, {"Tutorial.Tap"}},
      {1, {"Tutorial.FirstLand", "Tutorial.Fast"}},  // the fast button offers nothing before the first land
      {2, {"Tutorial.TapAgain"}},
      {3, {"Tutorial.FastTwo"}},
      {4, {"Tutorial.OpenEnviroment", "Tutorial.BuyEnviroment"}},
      {5, {"Tutorial.OpenTimeTravel", "Tutorial.UseTimeTravel", "Tutorial.TakeTimeTravel"}},
      {6, {"Tutorial.OpenBoosters", "Tutorial.BuyTapBooster", "Tutorial.TapBoosted"}},
      {7, {"Tutorial.OpenSpinner", "Tutorial.FreeSpin"}},
      {8, {"Tutorial.OpenShop", "Tutorial.FreeDiamonds"}},
  };
  game::SpinnerController* spinner = game::SpinnerController::Instance();
  ASSERT_NE(spinner, nullptr);
  const int32_t adSpins = spinner->_spinsCount, freeSpins = spinner->_freeSpinsCount;
  const int64_t adsBefore = Count("adsShown");

  for (const Step& step : steps) {
    ASSERT_EQ(tutorial->tutorialState, step.state);
    std::vector<std::string> seen;
    bool holeChecked = false;
    const bool moved = RunUntil([&] {
      if (tutorial->tutorialState != step.state) return true;
      // The economy is not what is taught here: enough coins for every price on the way.
      if (game::GameController* game = game::GameController::Instance(); game->playerCoins() < 1e7)
        game->UpdateCoins(1e8, false);
      if (!tutorial->GuidanceShown()) return false;
      const std::string& hint = tutorial->CurrentHint();
      if (seen.empty() || seen.back() != hint) seen.push_back(hint);
      if (!holeChecked) {
        ExpectHoleOverTarget();
        holeChecked = true;
      }
      PressHand();
      Run(0.3);
      return false;
    }, 120.0);
    ASSERT_TRUE(moved) << "stuck at step " << step.state << " after " << testing::PrintToString(seen)
                       << " with window " << game::UIPanelsController::Instance()->currentWindow << " open";
    // A hint shows for each path: a path of the same hint shows it once.
    std::vector<std::string> distinct;
    for (const std::string& hint : step.hints)
      if (distinct.empty() || distinct.back() != hint) distinct.push_back(hint);
    EXPECT_EQ(seen, distinct) << "step " << step.state;
    EXPECT_EQ(tutorial->tutorialState, step.state + 1);
    EXPECT_EQ(app->Prefs().GetInt("tutorial_state", -1), step.state + 1);
  }
  EXPECT_EQ(Count("tutorialSteps"), 9);
  EXPECT_EQ(spinner->_spinsCount, adSpins) << "the tutorial's spin is free";
  EXPECT_EQ(spinner->_freeSpinsCount, freeSpins);
  EXPECT_EQ(Count("adsShown"), adsBefore) << "time travel, spin and diamonds of the tutorial need no video";
  EXPECT_EQ(Count("timeTravels"), 1);
  // With the lessons on the way behind the player, the first part is over.
  EXPECT_TRUE(tutorial->endFirstTutorial);
}

TEST_F(TutorialTest, HintsShowInThePlayersLanguage) {
  Start(/*guided=*/true);
  const struct {
    const char* language;
    const char* text;
  } cases[] = {
      {"English", "Tap the island to earn coins!"},
      {"German", "Tippe auf die Insel, um Münzen zu verdienen!"},
      {"Russian", "Нажимай на остров, чтобы получать монеты!"},
      {"French", "Touche l'île pour gagner des pièces !"},
  };
  ASSERT_TRUE(RunUntil([this] { return tutorial->GuidanceShown(); }, 2.0));
  for (const auto& c : cases) {
    ASSERT_TRUE(game::LocalizationManager::Of(app->World()).SetLanguage(c.language) || std::string(c.language) == "English");
    app->Frame(kFrame);
    EXPECT_EQ(Ui().TextOf("TutorialOverlay/Hint/HintText"), c.text) << c.language;
  }
}

// ---- faults mended ---------------------------------------------------------------------------

// The wheel's step pauses the guidance for 2 s after its spin. A player quick enough to open
// the shop and take the free diamonds within the pause did the shop step's action once and
// for all (the next free diamonds are half an hour away): the step must not stall for it.
TEST_F(TutorialTest, AShopStepDoneDuringThePauseIsKept) {
  Start(/*guided=*/true, [](engine::PreferenceStore& store) { store.SetInt("tutorial_state", 7); });
  ASSERT_TRUE(RunUntil([this] { return tutorial->GuidanceShown(); }, 3.0));
  ASSERT_TRUE(Ui().Click("SpinnerButton"));
  Run(0.5);
  ASSERT_TRUE(Ui().Click("SpinButton"));
  ASSERT_EQ(tutorial->tutorialState, 8);
  ASSERT_TRUE(tutorial->Paused());

  // The wheel window shows until its reward is taken; the shop is opened over it straight away.
  game::UIPanelsController* panels = game::UIPanelsController::Instance();
  ASSERT_NE(panels, nullptr);
  panels->ChangeWindow(2);
  app->Frame(kFrame);
  ASSERT_TRUE(Ui().Click("FreeDiamondsButton"));
  ASSERT_TRUE(tutorial->Paused()) << "the diamonds came inside the pause";

  ASSERT_TRUE(RunUntil([this] { return tutorial->tutorialState == 9; }, 10.0))
      << "the shop step stalled on a check reported during the pause";
  EXPECT_EQ(app->Prefs().GetInt("tutorial_state", -1), 9);
}

// The saved keys of the lessons: "tutorial_state" plus the location's suffix, and each named
// lesson under its name, a dot and the location's number, so "task" at location 12 and
// "task1" at location 2 can never share one key. The old bare key is not read.
TEST_F(TutorialTest, LessonKeysCarryTheirLocationAfterADot) {
  Start(/*guided=*/true, [](engine::PreferenceStore& store) {
    LessonsOnTheWayDone(store);
    store.SetInt("tutorial_state", 9);
    store.SetInt("tutorial_level_part", 1);  // the old form of the key: not this location's
  });
  ASSERT_TRUE(tutorial->isTutorial) << "High Cliff's lesson is still open";
  ASSERT_FALSE(tutorial->endTutorial);

  // Upgrading High Cliff is the lesson's action, whether or not the lesson showed yet.
  tutorial->_additionalTutorials[game::TutorialController::kLevelPartLesson].start = true;
  tutorial->FinishAdditional(game::TutorialController::kLevelPartLesson);
  app->Frame(kFrame);
  EXPECT_EQ(app->Prefs().GetInt("tutorial_level_part.1", 0), 1);
  EXPECT_TRUE(tutorial->endTutorial);
  EXPECT_EQ(Count("tutorialDone"), 1);
  EXPECT_FALSE(tutorial->GuidanceShown());
}

TEST_F(TutorialTest, ASavedLessonIsReadBackUnderItsDottedKey) {
  Start(/*guided=*/true, [](engine::PreferenceStore& store) {
    LessonsOnTheWayDone(store);
    store.SetInt("tutorial_state", 9);
    store.SetInt("tutorial_level_part.1", 1);
  });
  EXPECT_FALSE(tutorial->isTutorial) << "every lesson is done: nothing guides any more";
  EXPECT_TRUE(tutorial->endFirstTutorial);
  EXPECT_FALSE(Ui().IsVisible("TutorialOverlay/Hand"));
}

// ---- who is guided -----------------------------------------------------------------------------

TEST_F(TutorialTest, RunsAndTestsThatDontAskForAFirstTimePlayerAreNotGuided) {
  Start(/*guided=*/false);
  Run(2.0);
  EXPECT_FALSE(tutorial->isTutorial);
  EXPECT_TRUE(tutorial->FirstTutorialEnded());
  EXPECT_FALSE(Ui().IsVisible("TutorialOverlay/Hand"));
  EXPECT_FALSE(app->Prefs().HasKey("tutorial_state")) << "nothing saved for a player who isn't guided";
}

TEST_F(TutorialTest, DeveloperModeEndsTheGuidanceAndAPlayersPanelLeavesItRunning) {
  Start(/*guided=*/true);
  ASSERT_TRUE(RunUntil([this] { return tutorial->GuidanceShown(); }, 2.0));
  tutorial->SetEndTutorial(false);
  Run(0.5);
  EXPECT_TRUE(tutorial->GuidanceShown()) << "the panel switched off leaves the player's tutorial alone";
  tutorial->SetEndTutorial(true);
  Run(0.5);
  EXPECT_FALSE(tutorial->GuidanceShown());
  EXPECT_FALSE(Ui().IsVisible("TutorialOverlay/Hand"));
  EXPECT_TRUE(tutorial->FirstTutorialEnded());
}

// Closing the shop half-way takes the step back to its first path: the hand goes back to the
// shop's button rather than pointing at a button of a closed window.
TEST_F(TutorialTest, ClosingTheShopMidwayPointsBackAtItsButton) {
  Start(/*guided=*/true, [](engine::PreferenceStore& store) { store.SetInt("tutorial_state", 8); });
  ASSERT_TRUE(RunUntil([this] { return tutorial->CurrentHint() == "Tutorial.OpenShop" && tutorial->GuidanceShown(); }, 3.0));
  ASSERT_TRUE(PressHand());
  ASSERT_TRUE(RunUntil([this] { return tutorial->CurrentHint() == "Tutorial.FreeDiamonds" && tutorial->GuidanceShown(); }, 2.0));
  game::UIPanelsController::Instance()->CloseAllWindows();
  EXPECT_TRUE(RunUntil([this] { return tutorial->CurrentHint() == "Tutorial.OpenShop" && tutorial->GuidanceShown(); }, 3.0));
  EXPECT_EQ(tutorial->tutorialState, 8);
}

// ---- the lessons the features start on the way ------------------------------------------------

// Past the main sequence, each lesson that a feature starts is walked alone (the others are
// behind the player): what brings it on, the hints it shows in their order, and its saved key
// once the player did what it teaches by pressing what the hand points at.
TEST_F(TutorialTest, EachLessonOnTheWayIsStartedByItsFeatureAndWalkedToItsEnd) {
  const auto raise = [](game::GroupController* line, int32_t level) {
    ASSERT_NE(line, nullptr);
    if (line->currentLevel < level) line->UpdateLevel(false, false, level - line->currentLevel);
  };
  // The shamans' hut is the hand-collected group marked for the tutorial: a save with its
  // first level brings its lessons on at once.
  constexpr const char* kShamansLevel = "l1.line.shamans.level";
  const struct {
    const char* savedKey;
    const char* savedLevel;  // a line's level key the save holds at 1, or null
    std::function<void()> bringOn;
    std::vector<std::string> hints;
    int64_t speedBought;  // collection speed levels bought on the way
  } cases[] = {
      {kTasksDone, nullptr,
       [&] {
         const game::TaskInfo& task = game::RewardedTasksManager::Instance()->_tasks.at(0);
         raise(task.groupController.Get(), task.neededLevel);
       },
       {"Tutorial.OpenTasks", "Tutorial.ChooseTask", "Tutorial.ClaimTask"}, 0},
      {kCollectionDone, kShamansLevel,
       [&] {
         // Less than the speed costs: the guided purchase takes what is held.
         game::GameController* game = game::GameController::Instance();
         game->UpdateCoins(-game->playerCoins(), false);
       },
       {"Tutorial.OpenSecondList", "Tutorial.OpenBigRows", "Tutorial.BuyCollectionSpeed"}, 1},
      {kProductionDone, kShamansLevel, [] {}, {"Tutorial.TakeProduction"}, 0},
      {kRandomTasksDone, nullptr,
       [&] {
         const game::TaskInfo& task = game::RandomTasksHandler::Instance()->_tasks.at(0);
         raise(task.groupController.Get(), task.neededLevel);
       },
       {"Tutorial.OpenTasks", "Tutorial.OpenRandomTasks", "Tutorial.ClaimRandomTask"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.savedKey);
    Start(/*guided=*/true, [&](engine::PreferenceStore& store) {
      LessonsOnTheWayDone(store);
      store.SetInt(c.savedKey, 0);
      store.SetInt("tutorial_state", 9);
      store.SetInt("tutorial_level_part.1", 1);
      if (c.savedLevel) store.SetInt(c.savedLevel, 1);
    });
    ASSERT_TRUE(tutorial->isTutorial);
    if (!c.savedLevel) {
      Run(1.0);
      EXPECT_FALSE(tutorial->GuidanceShown()) << "nothing to teach before the feature's moment";
    }
    c.bringOn();
    const int64_t steps = Count("tutorialSteps");
    std::vector<std::string> seen;
    const bool done = RunUntil([&] {
      if (app->Prefs().GetInt(c.savedKey, 0) == 1) return true;
      if (!tutorial->GuidanceShown()) return false;
      const std::string& hint = tutorial->CurrentHint();
      if (seen.empty() || seen.back() != hint) seen.push_back(hint);
      PressHand();
      Run(0.3);
      return false;
    }, 240.0);
    ASSERT_TRUE(done) << "stuck after " << testing::PrintToString(seen);
    EXPECT_EQ(seen, c.hints);
    EXPECT_EQ(Count("tutorialSteps"), steps + 1);
    EXPECT_TRUE(tutorial->endTutorial) << "the last lesson left ends the tutorial";
    EXPECT_EQ(Count("tutorialDone"), 1);
    EXPECT_EQ(Count("collectionUpgrades"), c.speedBought);
    EXPECT_GE(game::GameController::Instance()->playerCoins(), 0.0) << "a guided purchase never runs into debt";
  }
}

// A bar on the island that slides under a HUD button mid-lesson: the hand leaves (a press
// there would open the button's window), the camera is sent back to the group, and the hand
// returns once the bar is clear again.
TEST_F(TutorialTest, AControlUnderAnotherOneLosesTheHandAndTheCameraFliesBackToIt) {
  Start(/*guided=*/true, [](engine::PreferenceStore& store) {
    LessonsOnTheWayDone(store);
    store.SetInt(kProductionDone, 0);
    store.SetInt("tutorial_state", 9);
    store.SetInt("tutorial_level_part.1", 1);
    store.SetInt("l1.line.shamans.level", 1);
  });
  ASSERT_TRUE(RunUntil([&] { return tutorial->GuidanceShown() && tutorial->CurrentHint() == "Tutorial.TakeProduction"; },
                       240.0));
  Run(3.0);  // the first flight to the group is over
  engine::SceneObject* bar = tutorial->CurrentTarget();
  engine::SceneObject* gear = Ui().FindUiObject("SettingsButton");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(gear, nullptr);
  Ui().UpdateLayout();
  const engine::UiRect area = engine::UiTransform::Find(*bar)->ScreenRect();
  const glm::vec2 centre = area.Min() + 0.5f * area.Size();
  engine::UiTransform* gearRect = engine::UiTransform::Find(*gear);
  const glm::vec2 home = gearRect->ScreenPosition();
  const int64_t flights = Count("cameraFlights");
  gearRect->SetScreenPosition(centre);
  Run(0.2);
  EXPECT_FALSE(Ui().IsVisible("TutorialOverlay/Hand")) << "the hand left the covered bar";
  EXPECT_GT(Count("cameraFlights"), flights) << "the camera was sent back to the group";
  gearRect->SetScreenPosition(home);
  EXPECT_TRUE(RunUntil([&] { return Ui().IsVisible("TutorialOverlay/Hand"); }, 5.0)) << "the way is clear again";
  EXPECT_EQ(tutorial->CurrentTarget(), bar);
}

}  // namespace
