// The world room: day and night (timing, the sky's turn, the hub's events) and the camera
// modes, in a location built like the game's.
#include <gtest/gtest.h>

#include "engine/camera/touch_camera.h"
#include "engine/sky/sky.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/world/camera_mode_switch.h"
#include "game/world/day_night_cycle.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using test::json;

// Drives two game components through simulated time and checks their state, their events and the
// calls the HUD records. Each test first calls Load to build the location, then adds the component
// under test to the "game" object, and steps the world with w.Run. The day and night tests count
// events through EventHandler subscriptions made before time runs. The camera test compares
// positions and the enabled state of the touch camera after each switch.
class WorldRoom : public ::testing::Test {
 protected:
  // Objects in more are appended after the controller and the HUD. The return type is void because
  // ASSERT_TRUE can only be used in a function that returns nothing.
  void Load(json more = json::array()) {
    json objects = json::array({test::Controller({{"gameUI", "hud"}}), {{"id", "hud"}, {"components", {{{"type", "RecordingHud"}}}}}});
    for (auto& object : more) objects.push_back(object);
    ASSERT_TRUE(w.Load(objects.dump()));
    hud = w.Get<test::RecordingHud>("hud");
  }
  test::EconomyWorld w;
  test::RecordingHud* hud = nullptr;
};

class SwitchedOnPanel : public engine::Component, public game::DeveloperPanel {
 public:
  bool IsOn() const override { return true; }
};

// ---- day and night -------------------------------------------------------------------------

TEST_F(WorldRoom, NightFallsAfter200SecondsAndIsAnnouncedOnceSettled) {
  Load();
  auto* cycle = w.Object("game")->AddComponent<game::DayNightCycle>();
  int nights = 0, days = 0;
  game::EventHandler::Of(w.world).onNight.Subscribe([&] { ++nights; });
  game::EventHandler::Of(w.world).onDay.Subscribe([&] { ++days; });
  w.Run(199.9);
  EXPECT_TRUE(cycle->isDay);
  w.Run(1.4);  // t = 201.3: changed at 200
  EXPECT_FALSE(cycle->isDay);
  EXPECT_EQ(nights, 0) << "not before 1.5 s";
  EXPECT_EQ(hud->Count("DoDayTimeSlider 200 0"), 1) << "the slider hears the change at once";
  // Now 201.6 s, which is 1.6 s after the change and so past the 1.5 s wait.
  w.Run(0.3);
  EXPECT_EQ(nights, 1);
  // Reaches 401.6 s, past the second change at 400 s and its announcement.
  w.Run(200.0);
  EXPECT_TRUE(cycle->isDay);
  EXPECT_EQ(days, 1);
}

TEST_F(WorldRoom, TheSkyTurnsToTheNewHourBeforeTheCheck) {
  Load(json::array({{{"id", "sky"}, {"components", {{{"type", "Sky"}, {"hour", 13.5}}}}}}));
  auto* cycle = w.Object("game")->AddComponent<game::DayNightCycle>();
  // The test never assigns this controller, so the cycle must have found the sky itself. ASSERT
  // stops here because the lines below dereference it.
  ASSERT_TRUE(cycle->_skyController);
  int nights = 0;
  game::EventHandler::Of(w.world).onNight.Subscribe([&] { ++nights; });
  cycle->ChangeTimeOfDay();
  w.Run(1.6);
  // Midnight reads as hour 0, which would fail a plain "at least 18" test, so it counts as 24.
  EXPECT_GE(cycle->_skyController->Hour() == 0.0f ? 24.0f : cycle->_skyController->Hour(), 18.0f);
  EXPECT_EQ(nights, 1);

  // A sky held at day by someone else: the night check finds no night and says nothing.
  cycle->ChangeTimeOfDay();  // to day
  w.Run(1.1);
  cycle->ChangeTimeOfDay();  // to night, but the sky is put back at noon at once
  // The 0.01 s turn ends long before the night check, which then sees noon, so nights stays at 1.
  cycle->_skyController->TransitionOver(12.0f, 0.01f);
  w.Run(1.6);
  EXPECT_EQ(nights, 1);
}

TEST_F(WorldRoom, TheDeveloperPanelHoldsTheCycle) {
  Load();
  w.Object("hud")->AddComponent<SwitchedOnPanel>();
  auto* cycle = w.Object("game")->AddComponent<game::DayNightCycle>();
  w.Run(401.0);
  EXPECT_TRUE(cycle->isDay);
}

// ---- camera mode ---------------------------------------------------------------------------

TEST_F(WorldRoom, OnlyTheChangeBackToTheTouchCameraFliesHome) {
  const json camera = {{"id", "camera"}, {"position", {0, 30, -40}},
                       {"components", {{{"type", "Camera"}}, {{"type", "TouchCamera"}}}}};
  Load(json::array({camera}));
  engine::SceneObject* cameraObject = w.Object("camera");
  auto* touch = cameraObject->GetComponent<engine::TouchCamera>();
  auto* modes = w.Object("game")->AddComponent<game::CameraModeSwitch>();
  // Only x moves, so a flight home shows as x going from 6 back to the loaded 0.
  cameraObject->SetPosition({6, 30, -40});  // the player panned away

  modes->ChangeCameraMode();
  EXPECT_EQ(modes->CameraModeState(), 1);
  EXPECT_FALSE(touch->Enabled());
  // Longer than the 2.1 s allowed for the flight home below, so a flight started here would show
  // in x.
  w.Run(3.0);
  EXPECT_FLOAT_EQ(cameraObject->Position().x, 6.0f) << "going to the orbit camera doesn't fly";

  modes->ChangeCameraMode();
  EXPECT_EQ(modes->CameraModeState(), 0);
  EXPECT_FALSE(touch->Enabled()) << "off while it flies home";
  w.Run(2.1);
  EXPECT_TRUE(touch->Enabled());
  EXPECT_NEAR(cameraObject->Position().x, 0.0f, 1e-3);
  EXPECT_NEAR(cameraObject->Position().z, -40.0f, 1e-3);
}

}  // namespace
