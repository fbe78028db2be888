// The living island's light and camera helpers and the environment spawner: night lights
// that follow the day cycle, the free camera's orbit and zoom limits, and the spawner's
// points, placement and mended faults.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/template_library.h"
#include "engine/sky/sky.h"
#include "game/core/event_handler.h"
#include "engine/ui/opacity_group.h"
#include "game/world/audio_manager.h"
#include "game/world/bitmask.h"
#include "game/world/day_night_cycle.h"
#include "game/world/enviroment_spawner.h"
#include "game/world/depth_ui_script.h"
#include "game/world/light_controller.h"
#include "game/world/look_at_camera.h"
#include "game/world/orbit_camera.h"

namespace {

// Builds small worlds by hand, steps them at 60 frames a second and checks what the components
// have done to objects, angles and positions. The light tests change the day cycle or raise its
// events and watch one child object go on and off. The orbit tests push pointer events into an
// input service that is cleared after each step, so a gesture is a series of frames. The spawner
// tests set public fields, rebuild, and read the points, the copies and the bitmask, which share
// one index per point.
constexpr double kFrame = 1.0 / 60.0;

void RunFor(engine::World& world, double seconds) {
  // The added half rounds to the nearest frame. Without it a product that lands just under a whole
  // number, such as 35.999 for 0.6 s, would lose a frame.
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) world.Step(kFrame);
}

// ---- night lights ----

class NightLights : public ::testing::Test {
 protected:
  void SetUp() override {
    cycle = world.CreateObject("DayNight")->AddComponent<game::DayNightCycle>();
    // The cycle is started before any lamp exists, so a lamp can read the time of day from it in
    // its own first step.
    world.Step(0.0);
  }
  // A lit thing as the templates make it: the lights are a child, shown at first.
  game::LightController* MakeLamp() {
    engine::SceneObject* lamp = world.CreateObject("Hut");
    // The child is made before the controller's first step, and the controller gets no reference
    // to it. The member is overwritten on each call, so it refers to the newest lamp's lights.
    lights = world.CreateObject("NightLights", lamp);
    auto* controller = lamp->AddComponent<game::LightController>();
    world.Step(0.0);
    return controller;
  }

  engine::World world;
  game::DayNightCycle* cycle = nullptr;
  engine::SceneObject* lights = nullptr;
};

TEST_F(NightLights, ALampMadeAtNightIsLitAtOnceAndMadeByDayIsDark) {
  // Setting the field directly raises no event, so the lamp can learn of the night just by reading
  // the cycle when it starts.
  cycle->isDay = false;
  game::LightController* night = MakeLamp();
  EXPECT_TRUE(lights->ActiveSelf());
  EXPECT_TRUE(night->LightsOn());

  cycle->isDay = true;
  MakeLamp();
  EXPECT_FALSE(lights->ActiveSelf());
}

TEST_F(NightLights, TheLightsFollowTheCycleThroughNightAndDay) {
  game::LightController* lamp = MakeLamp();
  ASSERT_FALSE(lamp->LightsOn()) << "the cycle starts by day";

  cycle->ChangeTimeOfDay();  // to night: the hub hears of it 1.5 s later
  EXPECT_FALSE(cycle->isDay);
  // The checks at 1.0 s and 1.6 s enclose the 1.5 s delay. isDay has already flipped by then, so a
  // lamp that polled it would light too early and fail here.
  RunFor(world, 1.0);
  EXPECT_FALSE(lamp->LightsOn()) << "lights wait for the settled night";
  RunFor(world, 0.6);
  EXPECT_TRUE(lamp->LightsOn());

  cycle->ChangeTimeOfDay();  // back to day, heard 1 s later
  RunFor(world, 1.1);
  EXPECT_FALSE(lamp->LightsOn());
}

TEST_F(NightLights, ADisabledControllerIgnoresTheHubAndCatchesUpWhenEnabled) {
  game::LightController* lamp = MakeLamp();
  lamp->SetEnabled(false);
  // The event is raised on the hub while the cycle still says day, which separates the
  // subscription from the cycle's own state.
  game::EventHandler::Of(world).OnNightEvent();
  EXPECT_FALSE(lamp->LightsOn()) << "unsubscribed while disabled";
  cycle->isDay = false;
  lamp->SetEnabled(true);
  EXPECT_TRUE(lamp->LightsOn()) << "takes the cycle's time of day when enabled again";
  // isDay is still false here, so the lights going out proves that the controller is subscribed
  // again and follows the event.
  game::EventHandler::Of(world).OnDayEvent();
  EXPECT_FALSE(lamp->LightsOn());
}

TEST_F(NightLights, JumpingToAnHourSetsTheSkyAndTellsEveryone) {
  auto* sky = world.CreateObject("Sky")->AddComponent<engine::Sky>();
  cycle->_skyController = engine::HandleTo(sky);
  game::LightController* lamp = MakeLamp();

  // No world step follows the jump before the checks: sky, isDay and lamp must all change within
  // the call, without the delays of ChangeTimeOfDay.
  cycle->JumpToHour(22.0f);
  EXPECT_FALSE(cycle->isDay);
  EXPECT_FLOAT_EQ(sky->Hour(), 22.0f);
  EXPECT_TRUE(lamp->LightsOn());

  cycle->JumpToHour(10.0f);
  EXPECT_TRUE(cycle->isDay);
  EXPECT_FALSE(lamp->LightsOn());

  engine::Log::SetStandardErrorEnabled(false);
  // Every ordered comparison with NaN is false, so a plain range test could take it for night or
  // day. The day set by the jump to 10 must remain.
  cycle->JumpToHour(std::nanf(""));
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_TRUE(cycle->isDay) << "a hour that is no number changes nothing";
}

// ---- the free camera ----

class Orbit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world owns the service; the returned pointer is kept so that the helpers can push events
    // into it.
    input = world.SetService(std::make_unique<engine::PointerInput>());
    target = world.CreateObject("Target");
    target->SetPosition({3, 1, -2});
    camera = world.CreateObject("Camera");
    view = camera->AddComponent<engine::Camera>();
    view->fieldOfView = 50.0f;
    orbit = camera->AddComponent<game::OrbitCamera>();
    // With auto-rotation off, the yaw changes through drags alone, which the drag tests rely on.
    orbit->autoRotating = false;
    orbit->target = target->GetHandle();
    Frame();
  }
  void Frame() {
    // The step comes first so that components see the events pushed since the last frame. Clearing
    // before it would lose them, and not clearing at all would replay them in the next frame.
    world.Step(kFrame);
    input->Clear();
  }
  void Press(int id, glm::vec2 at) { input->Push({id, engine::PointerEvent::Down, at}); }
  void MoveTo(int id, glm::vec2 at) { input->Push({id, engine::PointerEvent::Move, at}); }
  void Lift(int id, glm::vec2 at) { input->Push({id, engine::PointerEvent::Up, at}); }
  // One finger dragged by `step` pixels a frame.
  void Drag(glm::vec2 step, int frames) {
    glm::vec2 at{300, 600};
    Press(1, at);
    // The press gets a frame of its own, so the first move has an earlier position to be measured
    // from.
    Frame();
    for (int i = 0; i < frames; ++i) {
      at += step;
      MoveTo(1, at);
      Frame();
    }
    Lift(1, at);
    Frame();
  }
  // Two fingers moving apart (step > 0) or together by `step` pixels each a frame.
  void Pinch(float step, int frames) {
    // The fingers start 120 pixels apart and the gap changes by twice the step. A step of -1 over
    // 50 frames closes it to 20, so they come together without crossing.
    glm::vec2 a{300, 600}, b{420, 600};
    Press(1, a);
    Press(2, b);
    Frame();
    for (int i = 0; i < frames; ++i) {
      a.x -= step;
      b.x += step;
      MoveTo(1, a);
      MoveTo(2, b);
      Frame();
    }
    Lift(1, a);
    Lift(2, b);
    Frame();
  }

  engine::World world;
  engine::PointerInput* input = nullptr;
  engine::SceneObject* target = nullptr;
  engine::SceneObject* camera = nullptr;
  engine::Camera* view = nullptr;
  game::OrbitCamera* orbit = nullptr;
};

TEST_F(Orbit, DraggingTurnsAroundTheTargetAtItsDistanceAndSettles) {
  Drag({12, 0}, 30);
  EXPECT_GT(orbit->rotationYAxis, 10.0f) << "a drag to the right turns the yaw";
  // The distance is measured after the turn, so the camera has to move on a sphere around the
  // target and not just rotate in place.
  EXPECT_NEAR(glm::length(camera->Position() - target->Position()), game::OrbitCamera::kOrbitDistance, 1e-3f);
  const glm::vec3 toTarget = glm::normalize(target->Position() - camera->Position());
  EXPECT_NEAR(glm::dot(camera->Forward(), toTarget), 1.0f, 1e-4f) << "it keeps looking at the target";

  // Ten seconds of frames without input let the remaining turn die down; one further frame must
  // then leave the yaw where it is.
  for (int i = 0; i < 600; ++i) Frame();  // let go: the turn eases out
  const float settled = orbit->rotationYAxis;
  Frame();
  EXPECT_NEAR(orbit->rotationYAxis, settled, 1e-3f);
}

TEST_F(Orbit, HoldingThePitchPastItsLimitsKeepsItThere) {
  struct Case {
    glm::vec2 step;
    float expected;
  };
  for (const Case c : {Case{{0, 15}, 10.0f}, Case{{0, -15}, -20.0f}}) {
    SCOPED_TRACE(c.expected);
    // 240 frames of 15 pixels make 3600, far more than the range from -20 to 10 needs, so the
    // pitch is pressed against its limit for much of the drag.
    Drag(c.step, 240);
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, c.expected);
    // The pause lets leftover turning speed fade, so the first drag can't work against the second
    // one.
    for (int i = 0; i < 600; ++i) Frame();
  }
}

TEST_F(Orbit, PinchAndWheelZoomWithinTheLimits) {
  Pinch(4.0f, 10);
  const float narrower = view->fieldOfView;
  EXPECT_LT(narrower, 50.0f) << "spreading the fingers narrows the view";
  // The gap grows by 40 pixels a frame for 60 frames. The view must stop exactly at the lower
  // limit, and the next pinch shows that it can leave that limit again.
  Pinch(20.0f, 60);
  EXPECT_FLOAT_EQ(view->fieldOfView, orbit->CamZoomMin);
  Pinch(-1.0f, 50);
  EXPECT_GT(view->fieldOfView, orbit->CamZoomMin);
  for (int i = 0; i < 40; ++i) {
    input->Push({engine::kMousePointerId, engine::PointerEvent::Wheel, {300, 600}, -3.0f});
    Frame();
  }
  EXPECT_FLOAT_EQ(view->fieldOfView, orbit->CamZoomMax) << "the wheel away from the island widens, within bounds";
}

TEST_F(Orbit, AutoRotationKeepsItsSpeedAndIgnoresTouches) {
  orbit->autoRotating = true;
  // The drag is vertical, so a touch that got through would show in the pitch, while the yaw keeps
  // growing from the speed set here.
  orbit->newVelocityX = 1.0f;
  Drag({0, 15}, 60);
  EXPECT_FLOAT_EQ(orbit->newVelocityX, 1.0f);
  EXPECT_FLOAT_EQ(orbit->rotationXAxis, 0.0f) << "touches don't turn an auto-rotating orbit";
  EXPECT_GT(orbit->rotationYAxis, 10.0f);
}

TEST_F(Orbit, OnlyPickableItemsBecomeTheTargetAndOnlyWhileEnabled) {
  engine::SceneObject* hut = world.CreateObject("Hut");
  engine::SceneObject* rock = world.CreateObject("Rock");
  hut->SetTag(game::OrbitCamera::kPickableTag);
  hut->SetPosition({-10, 0, 4});
  engine::RaycastHit hit;
  hit.object = rock;
  orbit->OnPickItem(hit);
  EXPECT_EQ(orbit->target.Get(), target);
  // The tagged hut is offered first with the orbit switched off, then again with the same hit, so
  // isEnable is all that differs between refusal and acceptance.
  orbit->isEnable = false;
  hit.object = hut;
  orbit->OnPickItem(hit);
  EXPECT_EQ(orbit->target.Get(), target);
  orbit->isEnable = true;
  orbit->OnPickItem(hit);
  EXPECT_EQ(orbit->target.Get(), hut);
  // One frame is enough to put the camera at its distance from the new target; there is no gradual
  // flight to it.
  Frame();
  EXPECT_NEAR(glm::length(camera->Position() - hut->Position()), game::OrbitCamera::kOrbitDistance, 1e-3f);
}

// ---- floating labels and one-shot sounds ----

TEST(FloatingLabels, BillboardsFaceTheCameraAndFadedLabelsHide) {
  engine::World world;
  engine::SceneObject* camera = world.CreateObject("Camera");
  camera->AddComponent<engine::Camera>();
  camera->SetPosition({0, 10, -10});
  engine::SceneObject* label = world.CreateObject("Label");
  label->SetPosition({4, 1, 3});
  auto* billboard = label->AddComponent<game::LookAtCamera>();
  world.Step(kFrame);
  // The direction runs from the camera to the label: a billboard's forward axis points away from
  // the viewer, not towards it.
  const glm::vec3 away = glm::normalize(label->Position() - camera->Position());
  EXPECT_NEAR(glm::dot(label->Forward(), away), 1.0f, 1e-4f) << "the camera sees its face";

  camera->SetPosition({-8, 2, 0});
  world.Step(kFrame);
  EXPECT_NEAR(glm::dot(label->Forward(), glm::normalize(label->Position() - camera->Position())), 1.0f, 1e-4f);
  billboard->lookOnlyOnAwake = true;
  // The pose is read after a step with the switch already on, so a turn made in that step still
  // counts as the one that is kept.
  world.Step(kFrame);
  const glm::vec3 kept = label->Forward();
  camera->SetPosition({8, 2, 0});
  world.Step(kFrame);
  EXPECT_NEAR(glm::dot(label->Forward(), kept), 1.0f, 1e-5f) << "turned once, then left alone";

  auto* fader = label->AddComponent<game::DepthUIScript>();
  // Zero alpha switches the whole object off, and a later positive value has to switch it on again
  // from outside, as an inactive label could not wake itself.
  fader->SetAlpha(0.0f);
  EXPECT_FALSE(label->ActiveSelf());
  fader->SetAlpha(0.4f);
  EXPECT_TRUE(label->ActiveSelf());
  EXPECT_FLOAT_EQ(label->GetComponent<engine::OpacityGroup>()->Alpha(), 0.4f);

  auto* sounds = label->AddComponent<game::AudioManager>();
  EXPECT_FALSE(sounds->PlayGoal()) << "no audio system: silence, not a failure";
}

// ---- the spawner's bitmask ----

TEST(SpawnerBitmask, DigitsPerPointWithRefusalsPastTheEnd) {
  // A mask made for 3 has four digits, so the valid indices run from 0 to 3 and 4 is the first one
  // refused below.
  game::Bitmask mask(3);
  EXPECT_EQ(mask.StrGet(), "0000");
  EXPECT_TRUE(mask.Replace(1, 1));
  EXPECT_EQ(mask.StrGet(), "0100");
  EXPECT_TRUE(mask.Evaluate(1));
  // One set digit among zeros is enough for EvaluateAll, despite its name.
  EXPECT_TRUE(mask.EvaluateAll());
  // Insert makes the mask longer and moves the later digits to the right, whereas Replace keeps
  // the length; Remove undoes the shift.
  EXPECT_TRUE(mask.Insert(0, 7));
  EXPECT_EQ(mask.StrGet(), "70100");
  EXPECT_TRUE(mask.Remove(0));
  EXPECT_EQ(mask.StrGet(), "0100");

  engine::Log::SetStandardErrorEnabled(false);
  for (const int index : {4, 9, -1}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(mask.Remove(index));
    EXPECT_FALSE(mask.Replace(index, 1));
    EXPECT_FALSE(mask.Insert(index, 1));
    // A refused read gives 0, the same as an unset digit, so the caller can't tell the two apart
    // from the result.
    EXPECT_EQ(mask.Get(index), 0);
    EXPECT_EQ(mask.StrGet(), "0100") << "a refused index changes nothing";
  }
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_EQ(game::Bitmask(-2).StrGet(), "");
  EXPECT_FALSE(game::Bitmask(0).EvaluateAll());
}

// ---- the spawner ----

class Spawner : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetService(std::make_unique<engine::ComponentRegistry>());
    world.SetService(std::make_unique<engine::TemplateLibrary>(std::string(ISLAND_FIXTURES_DIR) + "/templates"));
    ground = world.CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    groundBox = ground->AddComponent<engine::BoxCollider>();
    groundBox->size = {100, 1, 100};  // its top is y = 0
    engine::SceneObject* object = world.CreateObject("Spawner");
    // The spawner stands 10 above the ground's top, while the copies are expected down on the
    // surface.
    object->SetPosition({0, 10, 0});
    spawner = object->AddComponent<game::EnviromentSpawner>();
    spawner->prefabs = {"spawner/Stone"};
    world.Step(0.0);
  }
  bool AllFinite() const {
    // Floating-point division by zero raises no error but leaves infinity or NaN in the points, so
    // they have to be looked for.
    for (const glm::vec3& p : spawner->raycastPositions)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
  }

  engine::World world;
  engine::SceneObject* ground = nullptr;
  engine::BoxCollider* groundBox = nullptr;
  game::EnviromentSpawner* spawner = nullptr;
};

TEST_F(Spawner, TheFixedGridFillsCellsInRowsAndRepeatsItsLayers) {
  spawner->scatterMode = 1;
  spawner->population = 6;
  // Two by two cells hold four points, with x running fastest. Points five and six begin again at
  // the first cell, which puts them on top of the first two.
  spawner->dimensions = {2, 2};
  spawner->InstantiateNew();
  const std::vector<glm::vec3> expected{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f},
                                        {0.5f, 0, 0.5f},   {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}};
  EXPECT_EQ(spawner->raycastPositions, expected);
}

TEST_F(Spawner, TheEvenGridTakesTheCentresAndLeavesTheRest) {
  spawner->scatterMode = 2;
  spawner->population = 10;
  spawner->dimensions = {3, 3};
  spawner->InstantiateNew();
  ASSERT_EQ(spawner->raycastPositions.size(), 10u);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(spawner->raycastPositions[static_cast<size_t>(i * 3 + j)],
                glm::vec3(static_cast<float>(i) - 1.0f, 0.0f, static_cast<float>(j) - 1.0f));
  EXPECT_EQ(spawner->raycastPositions[9], glm::vec3(0.0f)) << "a 3 x 3 grid has no place for the tenth";
}

TEST_F(Spawner, CopiesStandOnTheGroundAndPointsOverNothingHide) {
  groundBox->size = {10, 1, 10};  // x from -5 to 5
  spawner->scatterMode = 1;
  spawner->population = 2;
  spawner->dimensions = {2, 1};
  // The row starts at half the width, x = -1, and each point sits in the middle of its cell: -1 +
  // 0.5 * 8 = 3 and -1 + 1.5 * 8 = 11.
  spawner->fixedGridScale = 8.0f;  // points at x = 3 (ground) and x = 11 (nothing)
  spawner->offset = 0.25f;
  spawner->InstantiateNew();
  ASSERT_EQ(spawner->instanceObjects.size(), 2u);
  engine::SceneObject* onGround = spawner->instanceObjects[0].Get();
  engine::SceneObject* overNothing = spawner->instanceObjects[1].Get();
  ASSERT_TRUE(onGround && overNothing);
  EXPECT_EQ(onGround->Parent(), &spawner->Object());
  EXPECT_TRUE(onGround->ActiveSelf());
  EXPECT_NEAR(onGround->Position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(onGround->Position().y, 0.25f, 1e-4f) << "lifted along the ground's normal";
  EXPECT_FALSE(overNothing->ActiveSelf());
  // Two points give three digits: 1 for the copy on the ground, 0 for the hidden one, and the
  // extra last digit stays 0.
  EXPECT_EQ(spawner->bitmask.StrGet(), "100");
  const float scale = onGround->LocalScale().x;
  EXPECT_TRUE(scale >= 0.5f && scale <= 1.5f);
  // The random factor multiplies the template's scale instead of replacing it, so y stays at half
  // of x whatever factor was drawn.
  EXPECT_NEAR(onGround->LocalScale().y, scale * 0.5f, 1e-5f) << "the template's own proportions stay";
}

TEST_F(Spawner, AnEmptyTemplateEntryLeavesItsSlotsEmpty) {
  spawner->prefabs = {"spawner/Stone", ""};
  spawner->population = 40;
  spawner->dimensions = {10, 10};
  spawner->InstantiateNew();
  int filled = 0;
  for (const auto& copy : spawner->instanceObjects) filled += copy ? 1 : 0;
  // The test does not fix which slot takes which entry, so it asks just for a mix of filled and
  // empty slots.
  EXPECT_GT(filled, 0);
  EXPECT_LT(filled, 40);

  spawner->prefabs = {""};
  spawner->InstantiateNew();
  for (const auto& copy : spawner->instanceObjects) EXPECT_FALSE(copy);
  EXPECT_EQ(spawner->Object().Children().size(), 0u) << "the rebuild destroyed the old copies";
}

TEST_F(Spawner, AnAreaWhollyOverAvoidedGroundStillFinishesWithItsCopiesHidden) {
  ground->SetLayer(4);
  // The mask holds one bit per layer, so the layer number has to be turned into its bit first.
  spawner->avoidMask = engine::LayerBit(4);
  spawner->population = 5;
  spawner->InstantiateNew();  // without the cap this never returns
  ASSERT_EQ(spawner->instanceObjects.size(), 5u);
  for (const auto& copy : spawner->instanceObjects) {
    // A point without allowed ground still gets its copy, switched off, unlike a slot whose
    // template entry is empty, which holds no object.
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->ActiveSelf());
  }
  EXPECT_FALSE(spawner->bitmask.EvaluateAll());

  ground->SetLayer(0);  // the same spawner over plain ground shows them all
  // The rebuild starts afresh: nothing from the failed search may keep the new copies hidden.
  spawner->InstantiateNew();
  for (const auto& copy : spawner->instanceObjects) EXPECT_TRUE(copy->ActiveSelf());
}

TEST_F(Spawner, RandomPointsScaleEachAxisByItsOwnScale) {
  spawner->Object().SetLocalScale(glm::vec3(1, 1, 4));
  spawner->dimensions = {2, 2};
  float maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
  for (int i = 0; i < 500; ++i) {
    // Half the area is 1 on both axes, so x must stay within 1 * 1 and z within 1 * 4. With 500
    // points some should pass -2 and 2, which a bound that missed the z scale would prevent.
    const glm::vec3 p = spawner->GenerateRandomRaycast();
    maxX = std::max(maxX, std::abs(p.x));
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
    // The spawner itself stands at height 10, so the generated point does not carry that height.
    EXPECT_EQ(p.y, 0.0f);
  }
  EXPECT_LE(maxX, 1.0f) << "x keeps to the x scale";
  EXPECT_LT(minZ, -2.0f) << "the lower z bound takes the z scale too";
  EXPECT_GT(maxZ, 2.0f);
  EXPECT_GE(minZ, -4.0f);
  EXPECT_LE(maxZ, 4.0f);
}

TEST_F(Spawner, TinySizesAndPopulationsNeverDivideByZero) {
  struct Case {
    int mode;
    glm::vec2 dimensions;
    int population;
    float cell;
  };
  const Case cases[] = {
      {2, {0.001f, 5.0f}, 3, 1.0f},  // fewer columns than one
      {2, {5.0f, 0.0f}, 3, 1.0f},    // no depth
      {2, {100.0f, 1.0f}, 1, 1.0f},  // more columns than points: no rows
      {1, {0.01f, 0.01f}, 5, 1.0f},  // cells smaller than one
      {1, {0.0f, 2.0f}, 4, 1.0f},    // no width
      {1, {2.0f, 2.0f}, 4, 0.0f},    // no cell size
      {0, {2.0f, 2.0f}, 0, 1.0f},    // no points
  };
  engine::Log::SetStandardErrorEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", " << c.dimensions.x << " x " << c.dimensions.y
                                      << ", population " << c.population);
    // One spawner serves all the cases, so all four inputs are set again each time and no case
    // inherits a value from the one before.
    spawner->scatterMode = c.mode;
    spawner->dimensions = c.dimensions;
    spawner->population = c.population;
    spawner->fixedGridScale = c.cell;
    spawner->InstantiateNew();
    // Even where no grid fits, the list keeps one entry per requested point, so code that indexes
    // it by population stays in range; a population of 0 gives an empty list.
    EXPECT_EQ(spawner->raycastPositions.size(), static_cast<size_t>(c.population));
    EXPECT_TRUE(AllFinite());
  }
  engine::Log::SetStandardErrorEnabled(true);
}

TEST_F(Spawner, ANegativePopulationBecomesZeroAndTheOldSwitchMeansTheFixedGrid) {
  spawner->population = 3;
  spawner->InstantiateNew();
  spawner->population = -4;
  // The count is corrected in the field itself, so later readers see 0 and not -4.
  spawner->UpdateData();
  EXPECT_EQ(spawner->population, 0);

  spawner->population = 4;
  spawner->dimensions = {2, 2};
  // The old flag is turned into scatter mode 1 and then cleared, so it can't override a mode
  // chosen later. The first point matches the fixed grid's first cell for a 2 by 2 area.
  spawner->fixedPositioning = true;
  spawner->UpdateData();  // a new count rebuilds, now in mode 1
  EXPECT_FALSE(spawner->fixedPositioning);
  EXPECT_EQ(spawner->scatterMode, 1);
  ASSERT_EQ(spawner->raycastPositions.size(), 4u);
  EXPECT_EQ(spawner->raycastPositions[0], glm::vec3(-0.5f, 0, -0.5f));
}

}  // namespace
