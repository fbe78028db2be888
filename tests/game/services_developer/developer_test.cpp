// The developer panel: off as shipped (guidance runs, the HUD plays, no free levels), on with
// the run's developer mode (window 16, the HUD hidden), and its buttons in location 1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/level_part_handler.h"
#include "game/services/developer/developer_helper.h"

namespace {

using game::DeveloperHelper;
// Frames are counted as time throughout: 60 steps of this length make one simulated second, so 3 *
// 60 frames below stand for three seconds.
constexpr double kFrame = 1.0 / 60.0;

// Records what the panel tells the guidance.
class RecordingTutorial final : public engine::Component, public game::TutorialSteps {
 public:
  bool FirstTutorialEnded() const override { return false; }
  void DoBackgroundFade(float) override {}
  void OnTap() override {}
  void OnFastUpgrade() override {}
  void OnEnviromentUpgrade() override {}
  void OnLevelPartUpgraded(const game::LevelPartHandler&) override {}
  void CheckInTutorial(const game::LevelPartHandler&) override {}
  bool TakesCollectionSpeed(const game::GroupHandler&) override { return false; }
  void SetEndTutorial(bool endTutorial) override { told = endTutorial; }
  // Empty until SetEndTutorial is called, which keeps "never told" apart from "told false"; the
  // first case needs that difference.
  std::optional<bool> told;
};

// Either source of developer mode is enough: the component's own isEnable or the run's
// DeveloperMode service. The third case has isEnable false and still ends the guidance.
TEST(DeveloperPanel, OnlyDeveloperModeEndsTheGuidance) {
  engine::Log::SetStandardErrorEnabled(false);
  const struct {
    bool authored;
    bool runMode;
    bool ends;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.authored << c.runMode);
    engine::World world;
    // The service goes in before the helper exists, so it is there whenever the helper looks for
    // it.
    if (c.runMode) world.SetService(std::make_unique<game::DeveloperMode>(game::DeveloperMode{true}));
    auto* tutorial = world.CreateObject("Tutorial")->AddComponent<RecordingTutorial>();
    engine::SceneObject* object = world.CreateObject("DeveloperHelper");
    // The object stays inactive while isEnable is written, so the component starts with the
    // authored value and not with its default.
    object->SetActive(false);
    DeveloperHelper* helper = object->AddComponent<DeveloperHelper>();
    helper->isEnable = c.authored;
    object->SetActive(true);
    world.Step(kFrame);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(tutorial->told.has_value());
    EXPECT_EQ(*tutorial->told, c.ends);
    EXPECT_EQ(game::FindFeature<game::DeveloperPanel>(world)->IsOn(), c.ends);
  }
}

// A level of zero or below opens with one step; from level 1 on the step is three, cut to what is
// left. With a maximum of 10, level 8 gives 10 - 8 = 2, and levels 10 and 12 both give 0, not a
// negative step.
TEST(DeveloperPanel, OpenIslandGivesOneThenThreeThenTheRest) {
  const struct {
    int current, max, added;
  } cases[] = {{0, 10, 1}, {-2, 10, 1}, {1, 10, 3}, {7, 10, 3}, {8, 10, 2}, {9, 10, 1}, {10, 10, 0}, {12, 10, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(DeveloperHelper::OpenIslandStep(c.current, c.max), c.added) << c.current << "/" << c.max;
}

// Plays the whole game into location 1. Each test calls Start itself instead of relying on SetUp,
// because the developer flag differs and has to be settled before the app starts.
class DeveloperLocation : public ::testing::Test {
 protected:
  void Start(bool developer) {
    engine::Log::SetStandardErrorEnabled(false);
    // Must come before app.Start(), so the mode is already known when the scene's components
    // start.
    if (developer) app.World().SetService(std::make_unique<game::DeveloperMode>(game::DeveloperMode{true}));
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(RunUntil([this] { return app.Scenes().ActiveSceneName() == "location1"; }, 12.0));
    // Three more seconds after the scene becomes active let its opening settle before the tests
    // read the HUD.
    for (int i = 0; i < 3 * 60; ++i) app.Frame(kFrame);
    helper = DeveloperHelper::Instance(app.World());
    ASSERT_NE(helper, nullptr);
    game = game::GameController::Instance();
    ASSERT_NE(game, nullptr);
  }
  // The condition is tried before each frame and once more after the last, so a condition that
  // already holds costs no frame. The limit is simulated time, not time on the wall clock.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app.Frame(kFrame);
    }
    return done();
  }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app.World()); }
  // Gives null when the object or its opacity group is missing; look it up again after a change of
  // scene instead of keeping the pointer.
  engine::OpacityGroup* Hud() {
    engine::SceneObject* hud = app.World().FindObject("GameUI", true);
    return hud ? hud->GetComponent<engine::OpacityGroup>() : nullptr;
  }
  // Needs a non-empty LevelParts, since front() on an empty vector is undefined.
  int LevelOfFirstPart() { return game->LevelParts.front()->currentLevel; }

  game::GameApp app{{}};
  DeveloperHelper* helper = nullptr;
  game::GameController* game = nullptr;
};

// The panel is hidden, so its actions are called directly on the helper: they must refuse by
// themselves and not rely on their buttons being out of reach.
TEST_F(DeveloperLocation, AsShippedThePanelIsHiddenTheHudPlaysAndNothingIsFree) {
  Start(false);
  EXPECT_FALSE(helper->IsOn());
  EXPECT_FALSE(Ui().IsVisible("DeveloperPanel"));
  ASSERT_NE(Hud(), nullptr);
  EXPECT_EQ(Hud()->Alpha(), 1.0f);
  EXPECT_TRUE(Hud()->Interactable());
  ASSERT_FALSE(game->LevelParts.empty());
  const int level = LevelOfFirstPart();
  helper->OpenIsland();
  helper->OpenAllObjects(2);
  helper->ChangeCameraMode();
  // A second of frames gives a delayed upgrade the time to show up before the level is compared.
  for (int i = 0; i < 60; ++i) app.Frame(kFrame);
  EXPECT_EQ(LevelOfFirstPart(), level) << "free levels only in developer mode";
  EXPECT_EQ(helper->CameraModeState(), 0);
}

TEST_F(DeveloperLocation, DeveloperModeShowsThePanelHidesTheHudAndItsButtonsAct) {
  Start(true);
  EXPECT_TRUE(helper->IsOn());
  EXPECT_TRUE(Ui().IsVisible("DeveloperPanel"));
  EXPECT_EQ(Hud()->Alpha(), 0.0f);
  EXPECT_FALSE(Hud()->Interactable());

  // Level and maximum are read before the click, because the expected step depends on where the
  // part stood then. From level 0 of 10 the part should reach 1, from level 1 it should reach 4.
  const int level = LevelOfFirstPart();
  const int max = game->LevelParts.front()->maxLevel;
  ASSERT_TRUE(Ui().Click("DeveloperPanel/Card/Buttons/IslandButton"));
  // The upgrade may take several frames to complete, so a second and a half passes before the
  // level is read.
  for (int i = 0; i < 90; ++i) app.Frame(kFrame);
  EXPECT_EQ(LevelOfFirstPart(), level + DeveloperHelper::OpenIslandStep(level, max));

  engine::TouchCamera* camera = game->touchCamera.Get();
  ASSERT_NE(camera, nullptr);
  const bool zoom = camera->enableZoom;
  ASSERT_TRUE(Ui().Click("DeveloperPanel/Card/Buttons/ZoomButton"));
  // Read with no frame in between: the zoom switch acts inside the click.
  EXPECT_NE(camera->enableZoom, zoom);

  // Six presses go round to the touch camera, which flies home for two seconds.
  for (int press = 1; press <= 6; ++press) {
    ASSERT_TRUE(Ui().Click("DeveloperPanel/Card/Buttons/CameraButton"));
    // The state counts 1 to 5 and returns to 0 on the sixth press, as 6 % 6 is 0.
    EXPECT_EQ(helper->CameraModeState(), press % 6);
    // False for all six presses. The first five leave the touch camera for another mode; the sixth
    // selects it again, but it stays disabled until the flight home is over.
    EXPECT_EQ(camera->Enabled(), press == 6 ? false : press % 6 == 0);
    app.Frame(kFrame);
  }
  EXPECT_TRUE(helper->ReturningCamera());
  // During the return the zoom limit is the helper's own constant.
  EXPECT_EQ(camera->maxZoom, DeveloperHelper::kReturnMaxZoom);
  // Slightly more than the two seconds of the flight, so rounding in the frame count can't end the
  // wait early.
  for (int i = 0; i < static_cast<int>(2.1 / kFrame); ++i) app.Frame(kFrame);
  EXPECT_FALSE(helper->ReturningCamera());
  EXPECT_TRUE(camera->Enabled());

  // Leaving developer mode gives the player back the HUD and closes the panel.
  ASSERT_TRUE(Ui().Click("DeveloperPanel/Card/Buttons/ModeButton"));
  app.Frame(kFrame);
  EXPECT_FALSE(helper->IsOn());
  EXPECT_FALSE(Ui().IsVisible("DeveloperPanel"));
  EXPECT_EQ(Hud()->Alpha(), 1.0f);
  EXPECT_TRUE(Hud()->Interactable());

  // The window's chord brings it back, once per press.
  auto* chords = app.World().FindService<engine::KeyChordInput>();
  ASSERT_NE(chords, nullptr);
  // One press followed by two frames: if the same press were taken twice, the second frame would
  // switch the mode off again and the checks below would fail.
  chords->Press('D');
  app.Frame(kFrame);
  app.Frame(kFrame);
  EXPECT_TRUE(helper->IsOn());
  EXPECT_TRUE(Ui().IsVisible("DeveloperPanel"));
}

}  // namespace
