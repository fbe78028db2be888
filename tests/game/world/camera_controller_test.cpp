// The camera's focus flights (to a point of interest and back, the touch camera paused
// meanwhile) and the screen-space parents of floating labels.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"
#include "game/core/event_counters.h"
#include "game/world/camera_controller.h"
#include "game/world/camera_mode_switch.h"
#include "game/world/orbit_camera.h"
#include "game/world/ssc_script.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using test::json;

// Sends flight requests to a camera controller, lets simulated seconds pass and compares where the
// camera stands with the position it had before the request. The fixture loads one camera from
// JSON at (0, 20, -30) with a field of view of 50, adds the controller and steps the world once so
// that it finds the touch camera. Position, field of view and the touch camera's enabled state
// together show which phase a flight is in, so the run lengths are tied to the controller's
// timing. Further tests cover the switch to the orbit camera, label parents and the framing of a
// point.
constexpr float kNear = 0.01f;

class CameraFlights : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::TweenManager::Of(w.world);
    json objects = json::array({{{"id", "camera"},
                                 {"position", {0, 20, -30}},
                                 {"rotation", {36, 0, 0}},
                                 {"components", {{{"type", "Camera"}, {"fieldOfView", 50}}, {{"type", "TouchCamera"}}}}}});
    ASSERT_TRUE(w.Load(objects.dump()));
    camera = w.Object("camera");
    touch = camera->GetComponent<engine::TouchCamera>();
    view = camera->GetComponent<engine::Camera>();
    controller = camera->AddComponent<game::CameraController>();
    // A step of zero seconds starts the new component without moving time. The assert after it
    // shows that the controller has found the touch camera, since nothing here hands it over.
    w.world.Step(0.0);
    ASSERT_EQ(controller->touchCamera.Get(), touch);
  }
  void ExpectAt(glm::vec3 where) {
    const glm::vec3 at = camera->Position();
    EXPECT_NEAR(at.x, where.x, kNear);
    EXPECT_NEAR(at.y, where.y, kNear);
    EXPECT_NEAR(at.z, where.z, kNear);
  }

  test::EconomyWorld w;
  engine::SceneObject* camera = nullptr;
  engine::TouchCamera* touch = nullptr;
  engine::Camera* view = nullptr;
  game::CameraController* controller = nullptr;
};

TEST_F(CameraFlights, AZoomFlightReachesThePointAndComesBackToItsHeight) {
  const glm::vec3 start = camera->Position();
  const glm::vec3 target{6, 8, -4};
  // The request goes through the CameraFocus base, as a caller that knows just that interface
  // would send it; the second argument asks for the zoom flight.
  static_cast<game::CameraFocus*>(controller)->SetTarget(target, true);
  w.Run(0.1);
  EXPECT_TRUE(touch->Enabled()) << "it waits 0.2 s first";
  w.Run(1.2);  // t = 1.3: the move took 1 s from 0.2
  EXPECT_FALSE(touch->Enabled()) << "the touch camera must not fight the flight";
  ExpectAt(target);
  EXPECT_NEAR(view->fieldOfView, 40.0f, kNear);
  // The camera arrives at 1.2 s, stays there until 3.2 s and must be home by 4.3 s. Changing any
  // of these phases in the controller shifts the checks here.
  w.Run(2.0);  // t = 3.3: on its way back since 3.2
  w.Run(1.0);  // t = 4.3: back
  // The way back restores height and z but keeps the target's x: from (0, 20, -30) over (6, 8, -4)
  // the camera ends at (6, 20, -30).
  ExpectAt({target.x, start.y, start.z});
  EXPECT_TRUE(touch->Enabled());
  EXPECT_FALSE(controller->IsFlying());
}

TEST_F(CameraFlights, ASimpleFlightSlidesOverThePointAtItsStartHeight) {
  const glm::vec3 start = camera->Position();
  controller->SetTarget({5, 1, 3}, false);
  // Unlike the zoom flight, a simple one has no wait, so the touch camera is off as soon as the
  // call returns.
  EXPECT_FALSE(touch->Enabled());
  w.Run(1.05);
  ExpectAt({5, start.y, 3});
  EXPECT_TRUE(touch->Enabled());
}

TEST_F(CameraFlights, RequestsAreIgnoredWhenZoomedInOrSwitchedOff) {
  const glm::vec3 start = camera->Position();
  view->fieldOfView = 15.0f;
  controller->SetTarget({5, 1, 3}, false);
  w.Run(1.5);
  ExpectAt(start);
  EXPECT_TRUE(touch->Enabled());

  view->fieldOfView = 50.0f;
  auto* modes = camera->AddComponent<game::CameraModeSwitch>();
  w.world.Step(0.0);
  // The switch is added after the controller has started, so its handle is set by hand.
  controller->modeSwitch = engine::HandleTo(modes);
  modes->ChangeCameraMode();  // the free camera
  ASSERT_EQ(modes->CameraModeState(), 1);
  controller->SetTarget({5, 1, 3}, false);
  w.Run(1.5);
  ExpectAt(start);
  // The same call leads back out of the free camera. The wait after it keeps the touch camera's
  // own movement out of the next check.
  modes->ChangeCameraMode();
  w.Run(2.5);  // the touch camera's own flight home

  controller->isEnable = false;
  controller->SetTarget({5, 1, 3}, false);
  controller->SetTarget({5, 1, 3}, true);
  w.Run(4.0);
  ExpectAt(start);
  EXPECT_TRUE(touch->Enabled());
}

TEST_F(CameraFlights, ANewTargetCancelsTheRunningFlight) {
  const glm::vec3 start = camera->Position();
  controller->SetTarget({6, 8, -4}, true);
  w.Run(0.7);  // half way to the first point
  controller->SetTarget({-3, 0, 2}, false);
  // The interrupted zoom flight has already left height 20 for 8, yet the simple flight must end
  // at 20. The start height therefore has to survive a cancelled flight and can't be read from the
  // camera at the new request.
  w.Run(1.05);
  ExpectAt({-3, start.y, 2});
  EXPECT_TRUE(touch->Enabled());
  // This reaches 4.75 s after the first request, past the moment when that flight would have been
  // home.
  w.Run(3.0);
  SCOPED_TRACE("the first flight must not come back");
  ExpectAt({-3, start.y, 2});
}

TEST_F(CameraFlights, AFlightThatEndsAtOnceAfterAnotherGivesTheTouchCameraBack) {
  controller->SetTarget({6, 8, -4}, true);
  w.Run(0.5);  // the zoom flight has switched the touch camera off
  ASSERT_FALSE(touch->Enabled());
  view->fieldOfView = 12.0f;               // zoomed in: the simple flight ends at once
  // The request cancels the flight that had switched the touch camera off, so ending without a
  // move must still switch it on again.
  controller->SetTarget({1, 0, 1}, false);
  EXPECT_FALSE(controller->IsFlying());
  EXPECT_TRUE(touch->Enabled()) << "the camera must not stay stuck";
  w.Run(4.0);
  EXPECT_TRUE(touch->Enabled());
  // The flight that ended at once is counted too.
  EXPECT_EQ(game::EventCounters::Of(w.world).Get("cameraFlights"), 2);
}

TEST_F(CameraFlights, TheFreeCameraModeHandsTheCameraToTheOrbit) {
  auto* orbit = camera->AddComponent<game::OrbitCamera>();
  auto* modes = camera->AddComponent<game::CameraModeSwitch>();
  w.world.Step(0.0);
  EXPECT_FALSE(orbit->Enabled()) << "the touch camera's mode has no orbit";
  modes->ChangeCameraMode();
  EXPECT_TRUE(orbit->Enabled());
  // The orbit has two switches, the component's own and isEnable, and the mode change has to set
  // both.
  EXPECT_TRUE(orbit->isEnable);
  EXPECT_FALSE(touch->Enabled());
  modes->ChangeCameraMode();
  EXPECT_FALSE(orbit->Enabled());
  w.Run(2.5);
  EXPECT_TRUE(touch->Enabled());
}

TEST_F(CameraFlights, ScreenSpaceParentsTakeObjectsByIndexAndPointsProjectUnderTheCamera) {
  engine::SceneObject* labels = w.world.CreateObject("IslandLabels");
  engine::SceneObject* bar = w.world.CreateObject("Bar");
  bar->SetPosition({40, 5, 9});
  auto* screen = labels->AddComponent<game::SSCScript>();
  // The list has one entry, so the island labels' index is valid and the markers' index is
  // refused, leaving the bar's parent as it was.
  screen->_parentTransforms = {labels->GetHandle()};
  EXPECT_TRUE(screen->AddToCanvas(bar, game::SSCScript::kIslandLabels));
  EXPECT_EQ(bar->Parent(), labels);
  EXPECT_EQ(bar->LocalPosition(), glm::vec3(40, 5, 9)) << "the world position is not kept";
  engine::Log::SetStandardErrorEnabled(false);
  EXPECT_FALSE(screen->AddToCanvas(bar, game::SSCScript::kMarkers)) << "no parent 1";
  EXPECT_EQ(bar->Parent(), labels);

  // The point the camera looks at projects to the middle of the screen; a point behind it
  // has no place on the canvas.
  const glm::vec3 ahead = camera->Position() + camera->Forward() * 10.0f;
  const std::optional<glm::vec2> middle = screen->WorldToCanvas(ahead);
  ASSERT_TRUE(middle.has_value());
  const std::optional<glm::vec3> pixels = screen->WorldToScreen(ahead);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_GT(pixels->z, 0.0f);
  EXPECT_FALSE(screen->WorldToCanvas(camera->Position() - camera->Forward() * 10.0f).has_value());
}

}  // namespace

// A point focused on shows at the authored height of the screen (above the HUD's lower
// panels), at the offset's distance for a zoom and at the start height for a simple flight,
// on a 9:16 screen and on a taller phone.
TEST_F(CameraFlights, FocusOnFramesThePointAtTheViewCentre) {
  view->fitAspect = 0.5625f;
  controller->viewCenter = 0.32f;
  const glm::vec3 point{4, 1, 6};
  const glm::vec3 offset{0, 26, -33};
  for (const glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(1170, 2532)}) {
    engine::UiSystem::Get(w.world).SetScreenSize(screen);
    for (const bool zoom : {true, false}) {
      // The offset lends just its length, about 42; the direction comes from the controller.
      const glm::vec3 from = controller->FramedPosition(point, glm::length(offset), zoom);
      camera->SetPosition(from);
      const float fieldOfView = view->fieldOfView;
      // A zoom position is worked out for the zoomed field of view, so the point must be projected
      // with that one. The old value is put back before the next round, which would otherwise
      // start zoomed in.
      if (zoom) view->fieldOfView = game::CameraController::kZoomFieldOfView;
      const glm::vec3 shown = view->WorldToScreen(point, screen);
      view->fieldOfView = fieldOfView;
      EXPECT_NEAR(shown.x, screen.x * 0.5f, 0.5f) << screen.y << (zoom ? " zoom" : " simple");
      EXPECT_NEAR(shown.y, screen.y * 0.32f, 0.5f) << screen.y << (zoom ? " zoom" : " simple");
      if (zoom) {
        EXPECT_NEAR(glm::distance(from, point), glm::length(offset), 0.01f);
      } else {
        // The zoom round before this one has moved the camera, so 20 must come from the remembered
        // start and not from where the camera stands now.
        EXPECT_NEAR(from.y, 20.0f, 0.01f) << "a simple flight keeps its start height";
      }
    }
  }
}
