// The touch camera: grab panning inside bounds, zoom limits, taps that pick, flights.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/euler.h"
#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "tests/support/expect_near.h"

namespace engine {
namespace {

using support::ExpectNear;

constexpr glm::vec2 kScreen{720.0f, 1280.0f};
constexpr glm::vec2 kCentre{360.0f, 640.0f};

// A camera 20 up and 20 back, looking down 45 degrees at the origin of the ground.
class TouchCameraTest : public ::testing::Test {
 protected:
  TouchCameraTest() {
    cameraObject = world.CreateObject("camera");
    cameraObject->SetLocalPosition({0, 20, -20});
    cameraObject->SetLocalEulerAngles({45, 0, 0});
    camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = 40.0f;
    touch = cameraObject->AddComponent<TouchCamera>();
    touch->SetScreenSize(kScreen);
    touch->readPointerInput = false;
    touch->SetZoomLimits(10.0f, 60.0f);
    touch->SetBounds({-10, -10}, {10, 10});
    touch->RecomputeBoundaries();
  }

  void Send(PointerEvent::Kind kind, glm::vec2 at, int id = 0, float wheel = 0.0f, bool pinch = false) {
    PointerEvent event;
    event.kind = kind;
    event.id = id;
    event.position = at;
    event.wheelDelta = wheel;
    event.pinch = pinch;
    touch->HandlePointer(event);
  }
  // One finger from `from` to `to` in a few moves, then up.
  void Drag(glm::vec2 from, glm::vec2 to) {
    Send(PointerEvent::Down, from);
    for (int step = 1; step <= 4; ++step) Send(PointerEvent::Move, glm::mix(from, to, step / 4.0f));
    Send(PointerEvent::Up, to);
  }
  void Tap(glm::vec2 at) {
    Send(PointerEvent::Down, at);
    Send(PointerEvent::Up, at);
  }
  // Where the screen point meets the ground plane y = 0.
  glm::vec3 GroundUnder(glm::vec2 screenPoint) const {
    const Ray ray = camera->ScreenPointToRay(screenPoint, kScreen);
    return ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
  }

  World world;
  SceneObject* cameraObject;
  Camera* camera;
  TouchCamera* touch;
};

// ---- panning -------------------------------------------------------------------------------

TEST_F(TouchCameraTest, PanKeepsTheGrabbedGroundPointUnderTheFinger) {
  const glm::vec3 grabbed = GroundUnder(kCentre + glm::vec2(0, 100));
  ExpectNear(touch->ViewCentre(), {0, 0, 0});
  Drag(kCentre + glm::vec2(0, 100), kCentre + glm::vec2(-120, 40));
  ExpectNear(GroundUnder(kCentre + glm::vec2(-120, 40)), grabbed, 1e-2f);
  EXPECT_NEAR(cameraObject->Position().y, 20.0f, 1e-4f) << "ground panning keeps the height";
  EXPECT_GT(cameraObject->Position().x, 0.0f) << "dragging left moves the view right";
  EXPECT_FALSE(touch->IsPanning());
}

TEST_F(TouchCameraTest, SmallMovesDoNotPan) {
  const glm::vec3 before = cameraObject->Position();
  Send(PointerEvent::Down, kCentre);
  Send(PointerEvent::Move, kCentre + glm::vec2(8, -5));
  EXPECT_FALSE(touch->IsPanning());
  ExpectNear(cameraObject->Position(), before);
  Send(PointerEvent::Move, kCentre + glm::vec2(40, 0));
  EXPECT_TRUE(touch->IsPanning());
  // Past the dead zone the camera catches up with the whole way from the press.
  ExpectNear(GroundUnder(kCentre + glm::vec2(40, 0)), {0, 0, 0}, 1e-2f);
}

TEST_F(TouchCameraTest, ViewCentreStaysInsideBoundsThatCanBeWidened) {
  // Each drag across half the screen moves the view about 5.8 units; five go well past 10.
  for (int i = 0; i < 5; ++i) Drag(kCentre, kCentre - glm::vec2(350, 0));
  EXPECT_NEAR(touch->ViewCentre().x, 10.0f, 1e-3f);
  EXPECT_NEAR(cameraObject->Position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(cameraObject->Position().z, -20.0f, 1e-3f);

  // Widening only ever grows the area: a smaller area given here leaves x at 10 possible.
  touch->WidenBounds({-5, -5}, {30, 5});
  EXPECT_EQ(touch->BoundsMin(), glm::vec2(-10, -10));
  EXPECT_EQ(touch->BoundsMax(), glm::vec2(30, 10));
  for (int i = 0; i < 10; ++i) Drag(kCentre, kCentre - glm::vec2(350, 0));
  EXPECT_NEAR(touch->ViewCentre().x, 30.0f, 1e-3f);

  // Back the other way across the whole area to the left bound.
  for (int i = 0; i < 20; ++i) Drag(kCentre, kCentre + glm::vec2(350, 0));
  EXPECT_NEAR(touch->ViewCentre().x, -10.0f, 1e-3f);
}

TEST_F(TouchCameraTest, VerticalPlanePansInXAndYWithinItsBounds) {
  cameraObject->SetLocalPosition({0, 5, -30});
  cameraObject->SetLocalEulerAngles({0, 0, 0});
  touch->panPlane = TouchCamera::PanPlane::Vertical;
  touch->SetVerticalPlane(Plane({0, 0, -1}, 0.0f));  // the plane z = 0, 30 in front
  touch->SetBounds({-10, -2}, {10, 8});
  ExpectNear(touch->ViewCentre(), {0, 5, 0});
  for (int i = 0; i < 10; ++i) Drag(kCentre, kCentre + glm::vec2(0, 500));  // the world moves down
  EXPECT_NEAR(touch->ViewCentre().y, 8.0f, 1e-3f);
  ExpectNear(cameraObject->Position(), {0, 8, -30});
}

TEST_F(TouchCameraTest, LockedOrDisabledGesturesLeaveTheCameraAlone) {
  const glm::vec3 start = cameraObject->Position();
  touch->SetLockedArea();  // the press landed on a control
  Drag(kCentre, kCentre - glm::vec2(300, 0));
  ExpectNear(cameraObject->Position(), start);
  EXPECT_FALSE(touch->GestureLocked()) << "the lock ends with the gesture";

  Send(PointerEvent::Down, kCentre);
  Send(PointerEvent::Move, kCentre - glm::vec2(100, 0));
  touch->SetBlockTouch();  // mid-gesture: stops where it is
  const glm::vec3 blockedAt = cameraObject->Position();
  Send(PointerEvent::Move, kCentre - glm::vec2(300, 0));
  Send(PointerEvent::Up, kCentre - glm::vec2(300, 0));
  ExpectNear(cameraObject->Position(), blockedAt);

  touch->enablePan = false;
  Drag(kCentre, kCentre - glm::vec2(300, 0));
  ExpectNear(cameraObject->Position(), blockedAt);
  touch->enablePan = true;
  touch->SetEnabled(false);
  Drag(kCentre, kCentre - glm::vec2(300, 0));
  ExpectNear(cameraObject->Position(), blockedAt);
}

TEST_F(TouchCameraTest, ReadsTheWorldsPointerInputEachFrame) {
  auto* input = world.SetService(std::make_unique<PointerInput>());
  touch->readPointerInput = true;
  const glm::vec3 start = cameraObject->Position();
  const glm::vec2 path[] = {kCentre, kCentre - glm::vec2(100, 0), kCentre - glm::vec2(200, 0)};
  for (size_t i = 0; i < 3; ++i) {
    input->Clear();
    input->Push({0, i == 0 ? PointerEvent::Down : PointerEvent::Move, path[i], 0.0f, false});
    world.Step(1.0 / 60);
  }
  input->Clear();
  input->Push({0, PointerEvent::Up, path[2], 0.0f, false});
  world.Step(1.0 / 60);
  EXPECT_GT(cameraObject->Position().x, start.x + 1.0f);
}

// ---- zoom ----------------------------------------------------------------------------------

TEST_F(TouchCameraTest, PinchScalesTheViewAndStopsAtTheLimits) {
  Send(PointerEvent::Down, {300, 640}, 1);
  Send(PointerEvent::Down, {420, 640}, 2);  // 120 px apart
  Send(PointerEvent::Move, {540, 640}, 2);  // 240 apart: half the view's tangent
  EXPECT_NEAR(touch->Zoom(), glm::degrees(2.0f * std::atan(std::tan(glm::radians(20.0f)) * 0.5f)), 1e-3f);
  EXPECT_FALSE(touch->IsPanning());
  Send(PointerEvent::Move, {1500, 640}, 2);
  EXPECT_FLOAT_EQ(touch->Zoom(), 10.0f);
  Send(PointerEvent::Move, {305, 640}, 2);
  EXPECT_FLOAT_EQ(touch->Zoom(), 60.0f);
  // The window's own pinch wheel is not counted a second time while both fingers are here.
  Send(PointerEvent::Wheel, {360, 640}, kPinchId, 5.0f, true);
  EXPECT_FLOAT_EQ(touch->Zoom(), 60.0f);

  // Lifting one finger goes back to panning from where the other is, without a jump.
  const glm::vec3 before = cameraObject->Position();
  Send(PointerEvent::Up, {305, 640}, 2);
  ExpectNear(cameraObject->Position(), before);
  EXPECT_TRUE(touch->IsPanning());
  Send(PointerEvent::Up, {300, 640}, 1);
}

TEST_F(TouchCameraTest, WheelZoomsByNotchesBetweenTheLimits) {
  const float tan20 = std::tan(glm::radians(20.0f));
  const struct {
    const char* name;
    float notches;
    bool pinch;
    float expected;
  } cases[] = {
      {"one notch away zooms in", 1.0f, false, glm::degrees(2.0f * std::atan(tan20 / 1.1f))},
      {"one notch back zooms out", -1.0f, false, glm::degrees(2.0f * std::atan(tan20 * 1.1f))},
      {"a pinch wheel with no fingers here counts", 2.0f, true, glm::degrees(2.0f * std::atan(tan20 / 1.21f))},
      {"far in stops at the narrowest", 40.0f, false, 10.0f},
      {"far out stops at the widest", -40.0f, false, 60.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera->fieldOfView = 40.0f;
    Send(PointerEvent::Wheel, kCentre, 0, c.notches, c.pinch);
    EXPECT_NEAR(touch->Zoom(), c.expected, 1e-3f);
  }
  camera->fieldOfView = 40.0f;
  touch->enableZoom = false;
  Send(PointerEvent::Wheel, kCentre, 0, 3.0f);
  EXPECT_FLOAT_EQ(touch->Zoom(), 40.0f);
  touch->SetZoomLimits(50.0f, 110.0f);  // narrowing the limits pulls the view inside them
  EXPECT_FLOAT_EQ(touch->Zoom(), 50.0f);
}

// ---- picking -------------------------------------------------------------------------------

TEST_F(TouchCameraTest, TapPicksTheColliderUnderIt) {
  SceneObject* box = world.CreateObject("box");
  box->AddComponent<BoxCollider>()->size = {2, 2, 2};
  box->SetLayer(5);
  std::vector<SceneObject*> picked;
  touch->onPick.Subscribe([&](const RaycastHit& hit) { picked.push_back(hit.object); });

  Tap(kCentre);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], box);

  Tap({20, 20});  // sky above the island: nothing there
  EXPECT_EQ(picked.size(), 1u);

  Drag(kCentre, kCentre + glm::vec2(0, 60));  // a drag is no tap
  EXPECT_EQ(picked.size(), 1u);
  cameraObject->SetLocalPosition({0, 20, -20});  // the box under the centre again

  touch->pickLayers = LayerBit(0);
  Tap(kCentre);
  EXPECT_EQ(picked.size(), 1u) << "the box's layer is not picked";
  touch->pickLayers = kAllLayers;

  Send(PointerEvent::Down, kCentre);
  world.Step(1.0);
  Send(PointerEvent::Up, kCentre);
  EXPECT_EQ(picked.size(), 1u) << "held too long for a tap";

  touch->SetLockedArea();
  Tap(kCentre);
  EXPECT_EQ(picked.size(), 1u);
  Tap(kCentre);
  EXPECT_EQ(picked.size(), 2u);

  // A panel over the middle of the screen takes the presses that land on it.
  touch->isOverInterface = [](glm::vec2 at) { return at.y > 600 && at.y < 650; };
  Tap(kCentre);
  EXPECT_EQ(picked.size(), 2u);
  const glm::vec3 before = cameraObject->Position();
  Drag(kCentre, kCentre - glm::vec2(300, 0));
  ExpectNear(cameraObject->Position(), before);
  Tap(kCentre + glm::vec2(0, 20));  // just below the panel, still on the box
  EXPECT_EQ(picked.size(), 3u);
}

// ---- flights -------------------------------------------------------------------------------

TEST_F(TouchCameraTest, FlightEasesToThePoseAndCallsBackOnce) {
  const glm::vec3 from = cameraObject->Position();
  const glm::vec3 to{10, 30, -40};
  int done = 0;
  touch->SetEnabled(false);  // the usual pattern: off while flying, on again when there
  touch->FlyTo(to, glm::vec3(60, 90, 0), 1.0f, Easing::OutQuart, [&] {
    ++done;
    touch->SetEnabled(true);
  });
  EXPECT_TRUE(touch->IsFlying());
  world.Step(0.5);
  ExpectNear(cameraObject->Position(), glm::mix(from, to, 0.9375f));  // 1 - 0.5^4
  EXPECT_EQ(done, 0);
  world.Step(0.5);
  world.Step(0.1);
  ExpectNear(cameraObject->Position(), to);
  const glm::quat expected = EulerDegreesToRotation({60, 90, 0});
  EXPECT_NEAR(std::abs(glm::dot(cameraObject->Rotation(), expected)), 1.0f, 1e-4f);
  ExpectNear(cameraObject->EulerAngles(), {60, 90, 0}, 1e-2f);  // the objects' own convention
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(touch->IsFlying());
  EXPECT_TRUE(touch->Enabled());
  world.Step(0.5);
  EXPECT_EQ(done, 1);
}

TEST_F(TouchCameraTest, ANewFlightReplacesTheRunningOneAndInputWaits) {
  int first = 0;
  int second = 0;
  touch->FlyTo({50, 20, -20}, glm::vec3(45, 0, 0), 2.0f, Easing::Linear, [&] { ++first; });
  world.Step(0.5);
  const glm::vec3 midway = cameraObject->Position();
  EXPECT_NEAR(midway.x, 12.5f, 1e-3f);
  Drag(kCentre, kCentre + glm::vec2(300, 0));
  ExpectNear(cameraObject->Position(), midway);  // input waits for the flight

  touch->FlyTo({0, 20, -20}, glm::vec3(45, 0, 0), 0.0f, Easing::Linear, [&] { ++second; });
  EXPECT_EQ(second, 1) << "no duration: there at once";
  ExpectNear(cameraObject->Position(), {0, 20, -20});
  for (int i = 0; i < 5; ++i) world.Step(0.5);
  EXPECT_EQ(first, 0) << "the replaced flight never calls back";
  ExpectNear(cameraObject->Position(), {0, 20, -20});
}

TEST_F(TouchCameraTest, ResetReferencePlanesUsesTheGroundLevel) {
  touch->groundLevelOffset = 3.0f;
  touch->ResetReferencePlanes();
  EXPECT_EQ(touch->GroundPlane().normal, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(touch->GroundPlane().distance, -3.0f);
  EXPECT_EQ(touch->VerticalPlane().normal, glm::vec3(0, 0, -1));
  EXPECT_FLOAT_EQ(touch->VerticalPlane().distance, 3.0f);
  // The ground is now at y = 3: the view centre moves up the forward ray by 3.
  ExpectNear(touch->ViewCentre(), {0, 3, -3});
}

TEST(TouchCameraAlone, WithoutACameraNothingMovesAndOneErrorIsLogged) {
  LogCapture log;
  World world;
  SceneObject* o = world.CreateObject("rig");
  auto* touch = o->AddComponent<TouchCamera>();
  touch->readPointerInput = false;
  for (int i = 0; i < 3; ++i) {
    touch->HandlePointer({0, PointerEvent::Down, {100, 100}, 0.0f, false});
    touch->HandlePointer({0, PointerEvent::Move, {300, 300}, 0.0f, false});
    touch->HandlePointer({0, PointerEvent::Up, {300, 300}, 0.0f, false});
  }
  EXPECT_EQ(o->Position(), glm::vec3(0));
  EXPECT_EQ(log.Count("has no Camera"), 1u);
}

}  // namespace
}  // namespace engine
