// The island's animals, fish, vehicles and movement areas, in a small pen: a goat roaming
// around a boulder, a fish in a pond, a cart on a three-point loop (tests/fixtures/scenes/
// creatures_pen.json), all stepped by a hand clock.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/random/random.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "game/app/register_all.h"
#include "game/world/animals/animal_ai.h"
#include "game/world/people/bot_area.h"
#include "game/world/fish/fish.h"
#include "game/world/vehicles/vehicle_ai.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Loads the pen into a new world for every test. Time passes only when a test calls Run or steps
// the world, so timers and distances can be worked out exactly from the number of frames.
class CreaturesPen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default generator is shared by the whole process. Seeding it here keeps a test's draws
    // the same whichever tests ran before it.
    engine::Random::Default().Seed(7);
    // The loader builds components from the registry, so every type has to be registered before
    // the scene is loaded.
    game::RegisterAllComponents(registry);
    engine::SceneLoader loader(world, registry);
    const engine::LoadResult result = loader.Load(std::string(ISLAND_FIXTURES_DIR) + "/scenes/creatures_pen.json");
    for (const auto& error : result.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(result);
    // A step of zero length lets the loaded components start without moving the clock, so times in
    // the tests count from zero.
    world.Step(0.0);
  }

  // Gives null when no object has the name. Most tests use the result directly, so a name missing
  // from the pen ends in a crash and not in a failed expectation.
  template <class T>
  T* Get(std::string_view name) const {
    engine::SceneObject* object = world.FindObject(name, true);
    return object ? object->GetComponent<T>() : nullptr;
  }
  engine::SceneObject* Object(std::string_view name) const { return world.FindObject(name, true); }

  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame. For 2.6 s the division should give 156, but a result
    // just under it would be cut to 155.
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }

  // A fresh object with a component, made after the scene (its hooks run at once).
  template <class T>
  T* Add(const std::string& name, glm::vec3 at, float yawDegrees = 0.0f) {
    // Position and turn are set before the component is added, so its hooks already see them.
    // Fields that a test sets on the returned component come after those hooks; a component that
    // needs its fields earlier has to be built by hand, as in VehicleLoops.
    engine::SceneObject* object = world.CreateObject(name);
    object->SetLocalPosition(at);
    object->SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    return object->AddComponent<T>();
  }

  // The angle of the turn from one rotation to the other, in radians (0..pi).
  static float TurnBetween(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // lift the dot product just above 1, where acos would give NaN, hence the limit.
    return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b))));
  }

  // Measured from +z towards +x, the same sense as the yaw that Add takes: facing +x gives 90.
  static float Yaw(const engine::SceneObject& object) {
    const glm::vec3 f = object.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  engine::World world;
  engine::ComponentRegistry registry;
};

// ---- animals ---------------------------------------------------------------------------------

TEST_F(CreaturesPen, TheGoatRoamsAroundItsStartAndNeverIntoTheBoulder) {
  auto* goat = Get<game::AnimalAI>("goat");
  ASSERT_TRUE(goat && goat->_agent);
  EXPECT_GE(goat->_wanderCheck, 8);
  EXPECT_LE(goat->_wanderCheck, 15);
  EXPECT_FLOAT_EQ(goat->_agent->acceleration, 20.0f);
  EXPECT_FLOAT_EQ(goat->_agent->speed, 2.0f);
  const engine::SceneObject& body = goat->Object();
  float farthest = 0.0f;
  std::set<std::pair<int, int>> spots;  // metre squares it stood on
  // Two minutes of frames. With a first decision after 1 s and then one every 8 to 15 s, the goat
  // decides between 8 and 15 times.
  for (int frame = 0; frame < 60 * 120; ++frame) {
    world.Step(kFrame);
    const glm::vec3 at = body.Position();
    // The larger of the two axis offsets is used because the allowed area is a square, not a
    // circle. It is measured from the origin.
    farthest = std::max(farthest, std::max(std::abs(at.x), std::abs(at.z)));
    // floor keeps the squares apart around zero. A plain cast would put -0.5 and 0.5 into the same
    // square.
    spots.insert({static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.z))});
    // The boulder covers x 2..4, z -1..1; the goat's middle keeps its radius from it.
    ASSERT_FALSE(at.x > 2.0f && at.x < 4.0f && at.z > -1.0f && at.z < 1.0f)
        << "inside the boulder at frame " << frame << ": " << at.x << ", " << at.z;
  }
  // The limit is 4 + 2 + 0.5 = 6.5 m: half the range of 8, the growth, and half a metre of slack.
  EXPECT_LE(farthest, 8.0f / 2.0f + 2.0f + 0.5f) << "the square is the range grown by 2 each way";
  EXPECT_GE(spots.size(), 4u) << "it went somewhere";
}

TEST_F(CreaturesPen, AnAnimalWithNoRangeStillMovesWithinTwoMetres) {
  auto* goat = Get<game::AnimalAI>("goat");
  goat->Object().SetActive(false);
  engine::SceneObject* kid = world.CreateObject("kid");
  kid->SetLocalPosition({-5, 0, 5});
  // The agent goes on before the animal, so the animal finds it whichever of its hooks does the
  // looking.
  kid->AddComponent<engine::NavAgent>();
  auto* animal = kid->AddComponent<game::AnimalAI>();
  animal->_wanderRange = 0;
  animal->_walkSpeed = 1;
  world.Step(0.0);
  animal->_agent->speed = 1.0f;
  float farthest = 0.0f;
  for (int frame = 0; frame < 60 * 90; ++frame) {
    world.Step(kFrame);
    farthest = std::max(farthest, glm::length(kid->Position() - glm::vec3(-5, 0, 5)));
  }
  EXPECT_GT(farthest, 0.2f);
  // With a range of 0 only the growth of 2 m each way is left. The farthest corner of that square
  // is 2 x sqrt(2), about 2.83 m away, and 0.3 m is slack.
  EXPECT_LE(farthest, 2.0f * std::sqrt(2.0f) + 0.3f);
}

TEST_F(CreaturesPen, EnablingAgainReplacesTheWanderTimersInsteadOfAddingToThem) {
  auto* goat = Get<game::AnimalAI>("goat");
  engine::NavWorld& nav = engine::NavWorld::Of(world);
  // If each disabling left its timers running, four sets would run side by side after three rounds
  // and make about twelve decisions instead of three.
  for (int again = 0; again < 3; ++again) {
    goat->SetEnabled(false);
    goat->SetEnabled(true);
  }
  // Failed paths are counted together with planned ones, so a decision still counts when its goal
  // can't be reached.
  const uint64_t before = nav.pathsPlanned + nav.pathFailures;
  // Decisions at 1, 1 + check and 1 + 2 x check seconds: three, whatever the re-enabling.
  Run(1.0 + 2.0 * goat->_wanderCheck + 0.5);
  // The run ends half a second after the third decision. The fourth is at least 8 s after the
  // third, so it can't slip in.
  EXPECT_EQ(nav.pathsPlanned + nav.pathFailures - before, 3u);
  goat->SetEnabled(false);
  Run(2.0 * goat->_wanderCheck);
  EXPECT_EQ(nav.pathsPlanned + nav.pathFailures - before, 3u) << "a disabled animal decides nothing";
}

TEST_F(CreaturesPen, AnAnimalWithoutAnAgentSaysSoAndStands) {
  // The capture has to exist before the animal is added, because hooks run inside Add and could
  // log there.
  engine::LogCapture log;
  auto* lost = Add<game::AnimalAI>("lost", {-4, 0, -4});
  Run(12.0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AnimalAI \"lost\": no NavAgent"));
  EXPECT_EQ(lost->Object().Position(), glm::vec3(-4, 0, -4));
  EXPECT_FALSE(lost->_useAnimations);
}

// ---- fish ------------------------------------------------------------------------------------

TEST_F(CreaturesPen, AFishHoldsItsHeadingUntilItChoosesAGoal) {
  Get<game::Fish>("fish")->Object().SetActive(false);
  auto* fresh = Add<game::Fish>("fresh", {0, -0.5f, -8.5f}, 90.0f);
  fresh->tankCenterGoal = Object("pond_centre")->GetHandle();
  fresh->tankCenterCollider = Get<engine::BoxCollider>("pond_water")->HandleAs<engine::BoxCollider>();
  // With no chance of wandering, the fish picks no random goal, so any change of heading would
  // have to come from the starting goal rotation.
  fresh->wanderProbability = 0.0f;
  // For a unit rotation this sum is at least 1, and for all zeros it is 0, so 0.9 tells them apart
  // with room for rounding.
  EXPECT_GT(std::abs(fresh->goalLookRotation.w) + glm::length(glm::vec3(fresh->goalLookRotation.x, fresh->goalLookRotation.y,
                                                                         fresh->goalLookRotation.z)),
            0.9f)
      << "the goal starts as a rotation, not all zeros";
  for (int frame = 0; frame < 60; ++frame) {
    world.Step(kFrame);
    const glm::quat q = fresh->Object().Rotation();
    // Checked on every frame so that the message names the first one that went wrong; a NaN would
    // stay in the rotation from then on.
    ASSERT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) << "frame " << frame;
  }
  EXPECT_NEAR(Yaw(fresh->Object()), 90.0f, 0.01f);
  EXPECT_NEAR(fresh->Object().Position().y, -0.5f, 1e-5f) << "fish swim level";
  EXPECT_GT(fresh->Object().Position().x, 0.1f) << "and on along their heading";
  EXPECT_GE(fresh->swimSpeed, fresh->swimSpeedMin);
  EXPECT_LE(fresh->swimSpeed, fresh->swimSpeedMax);
}

// A wall across the fish's way at z = 0.4 cos 30 and the fish heading 30 degrees off it: the
// probe hits it at half the sensing distance.
TEST_F(CreaturesPen, AFishFacingAWallAtHalfTheSensingDistanceTurnsOffItByTheReflection) {
  Get<game::Fish>("fish")->Object().SetActive(false);
  engine::SceneObject* wall = world.CreateObject("wall");
  const float face = 0.4f * std::cos(glm::radians(30.0f));
  // The box is 1 m thick, so its centre lies 0.5 m behind the face. The face is 0.4 x cos 30,
  // about 0.346 m, ahead on z, which is 0.4 m along a heading 30 degrees off.
  wall->SetLocalPosition({0, -0.5f, -8.0f + face + 0.5f});
  wall->AddComponent<engine::BoxCollider>()->size = {6, 2, 1};
  auto* fish = Add<game::Fish>("swimmer", {0, -0.5f, -8}, 30.0f);
  // The tank centre far off: a goal point that added its position would be far off too.
  engine::SceneObject* far = world.CreateObject("far centre");
  far->SetLocalPosition({50, 0, 50});
  fish->tankCenterGoal = far->GetHandle();
  fish->tankCenterCollider = Get<engine::BoxCollider>("pond_water")->HandleAs<engine::BoxCollider>();
  fish->wanderProbability = 0.0f;
  const glm::quat before = fish->Object().Rotation();
  world.Step(kFrame);
  ASSERT_TRUE(fish->obstacleDetected);
  const glm::vec3 forward = before * glm::vec3(0, 0, 1);
  const glm::vec3 hit = glm::vec3(0, -0.5f, -8) + forward * 0.4f;
  EXPECT_NEAR(glm::distance(fish->hitPoint, hit), 0.0f, 1e-3f);
  // The wall faces -z, so the reflection only turns the z part round: (0.5, 0, 0.866) becomes
  // (0.5, 0, -0.866).
  const glm::vec3 reflected(forward.x, 0.0f, -forward.z);
  EXPECT_NEAR(glm::distance(fish->goalPoint, hit + reflected * 1.0f), 0.0f, 1e-3f)
      << "the goal is off the wall, not off the wall plus the tank centre";
  // 5 x 0.5^4 = 0.3125 of the way to the goal per second.
  const float goalAngle = TurnBetween(before, fish->goalLookRotation);
  const float turned = TurnBetween(before, fish->Object().Rotation());
  // One frame covers 0.3125 / 60, about 0.0052 of the angle. The start rotation is saved before
  // the step and the goal read after it, because the step sets the goal and already turns towards
  // it.
  EXPECT_NEAR(turned / goalAngle, 0.3125f * static_cast<float>(kFrame), 1e-4f);
}

TEST_F(CreaturesPen, AFishOutOfItsWaterTurnsHomeAtTheFullTurnRate) {
  auto* fish = Get<game::Fish>("fish");
  engine::SceneObject& body = fish->Object();
  body.SetPosition({0, -0.5f, -11});  // 1 m beyond the pond's far side, heading away (-z)
  // The extra 20 degrees matter. Heading straight away at 180, the goal would lie exactly behind
  // the fish, and a half turn has no shorter side to choose.
  body.SetRotation(glm::angleAxis(glm::radians(180.0f + 20.0f), glm::vec3(0, 1, 0)));
  ASSERT_FALSE(fish->InsideTank(body.Position()));
  const glm::quat before = body.Rotation();
  world.Step(kFrame);
  EXPECT_FALSE(fish->obstacleDetected);
  const glm::vec3 forward = before * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::distance(fish->goalPoint, glm::vec3(0, -0.5f, -8) + forward), 0.0f, 1e-3f);
  const float goalAngle = TurnBetween(before, fish->goalLookRotation);
  const float turned = TurnBetween(before, body.Rotation());
  // No wall weakens the turn here, so the whole factor of 5 applies: 5 / 60, about 0.083 of the
  // angle in one frame, sixteen times the share in the wall test.
  EXPECT_NEAR(turned / goalAngle, 5.0f * static_cast<float>(kFrame), 1e-4f);
  // Given time it is back in the water and stays there.
  bool home = false;
  // Allows one minute to get home, then watches for another. The 5 m limit is measured from the
  // pond's centre and is only meant to catch a fish that swims off.
  for (int frame = 0; frame < 60 * 60 && !home; ++frame) {
    world.Step(kFrame);
    home = fish->InsideTank(body.Position());
  }
  EXPECT_TRUE(home);
  for (int frame = 0; frame < 60 * 60; ++frame) {
    world.Step(kFrame);
    ASSERT_LT(glm::distance(body.Position(), glm::vec3(0, -0.5f, -8)), 5.0f) << "frame " << frame;
  }
}

TEST_F(CreaturesPen, AFishWithoutATankCentreNamesItself) {
  engine::LogCapture log;
  // Nothing is stepped between this and the expectation, so the error has to come from a hook that
  // runs inside Add.
  Add<game::Fish>("stray", {0, -0.5f, -8});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[stray] The tankCenterGoal parameter is required but is null."));
  Run(1.0);  // and swims on without failing
}

TEST(SmoothNoise, StaysInTheUnitRangeAndChangesSmoothly) {
  float last = game::SmoothNoise(0.0f, 0.3f);
  // Starting the two the wrong way round lets the first sample set both.
  float low = 1.0f, high = 0.0f;
  // Samples 0.01 apart up to 40. A jump of 0.05 or more between neighbours fails, and the spread
  // checked after the loop rules out a constant.
  for (int i = 1; i <= 4000; ++i) {
    const float n = game::SmoothNoise(static_cast<float>(i) * 0.01f, 0.3f);
    ASSERT_GE(n, 0.0f);
    ASSERT_LE(n, 1.0f);
    ASSERT_LT(std::abs(n - last), 0.05f) << "at " << i;
    low = std::min(low, n);
    high = std::max(high, n);
    last = n;
  }
  EXPECT_GT(high - low, 0.3f) << "it varies";
}

// ---- vehicles --------------------------------------------------------------------------------

TEST_F(CreaturesPen, TheCartCutsItsCornersAndLoopsForever) {
  auto* cart = Get<game::VehicleAI>("cart");
  cart->_movementSpeed = 4.0f;
  cart->_turnSpeed = 2.0f;
  EXPECT_EQ(cart->waypoint_list_position, 0);
  EXPECT_EQ(cart->_currentWaypoint, glm::vec3(20, 0, 0));
  // Within 10 on x and z of (20, 0, 0) from x = 10 on: it turns for the next point there.
  Run(2.6);
  EXPECT_EQ(cart->waypoint_list_position, 1);
  EXPECT_LT(cart->Object().Position().x, 11.0f);
  std::set<int> seen;
  int wraps = 0, last = cart->waypoint_list_position;
  for (int frame = 0; frame < 60 * 120; ++frame) {
    world.Step(kFrame);
    const int now = cart->waypoint_list_position;
    seen.insert(now);
    // The index falls only when the loop starts over, so each fall counts as one lap.
    if (now < last) ++wraps;
    last = now;
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  EXPECT_GE(wraps, 2);
}

struct LoopCase {
  const char* name;
  int waypoints;     // how many of the fixture's points the vehicle gets
  int startIndex;    // authored waypoint_list_position
  bool destroyAll;   // its waypoints are destroyed after the start
  int indexAfter;    // waypoint_list_position after five seconds
  bool moves;
  const char* logLine;  // expected error fragment, or null
};

// Joins the pen with the case table, so every case runs in its own freshly loaded scene.
class VehicleLoops : public CreaturesPen, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(VehicleLoops, GuardsItsList) {
  const LoopCase& c = GetParam();
  engine::LogCapture log;
  engine::SceneObject* object = world.CreateObject(c.name);
  object->SetLocalPosition({0, 0, -3});
  // Built by hand because AddComponent runs hooks at once, and the list and start index must be
  // set by then. The unique_ptr below hands ownership to the object; the raw pointer is only for
  // reading the result.
  auto* vehicle = new game::VehicleAI();
  const char* ids[] = {"wp0", "wp1", "wp2"};
  for (int i = 0; i < c.waypoints; ++i) vehicle->_waypoints.push_back(Object(ids[i])->GetHandle());
  vehicle->waypoint_list_position = c.startIndex;
  vehicle->_movementSpeed = 3.0f;
  object->AddComponent(std::unique_ptr<engine::Component>(vehicle));
  // Destroyed only after the vehicle has been added, so its list still holds two handles that no
  // longer lead to an object.
  if (c.destroyAll)
    for (int i = 0; i < c.waypoints; ++i) world.DestroyImmediate(Object(ids[i]));
  Run(5.0);
  EXPECT_EQ(vehicle->waypoint_list_position, c.indexAfter);
  // An exact comparison works because a vehicle with nowhere to go must not shift at all.
  EXPECT_EQ(object->Position() != glm::vec3(0, 0, -3), c.moves);
  // A null fragment means that the log is not looked at, not that it has to be empty.
  if (c.logLine) {
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logLine)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, VehicleLoops,
    ::testing::Values(LoopCase{"empty", 0, 0, false, 0, false, "VehicleAI \"empty\": no waypoint to drive to"},
                      // Its one point reached, it keeps index 0 and stays on it.
                      LoopCase{"single", 1, 0, false, 0, true, nullptr},
                      LoopCase{"past the end", 3, 7, false, 1, true, "start waypoint 7 is not one of its 3"},
                      LoopCase{"gone", 2, 0, true, 0, false, "VehicleAI \"gone\": no waypoint to drive to"}),
    [](const ::testing::TestParamInfo<LoopCase>& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "past the end"
      // becomes "past_the_end".
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// ---- movement areas --------------------------------------------------------------------------

TEST_F(CreaturesPen, AnAreaDrawsEveryOneOfItsPointsTheLastIncluded) {
  auto* area = Add<game::BotArea>("yard", {0, 0, 0});
  for (const char* id : {"wp0", "wp1", "wp2"}) area->_pathPoints.push_back(Object(id)->GetHandle());
  std::set<std::string> drawn;
  // In 200 draws from three points, missing one by chance is practically impossible. A draw that
  // left out the upper end would never give "wp2".
  for (int i = 0; i < 200; ++i) drawn.insert(area->GetPathPoint()->Name());
  EXPECT_EQ(drawn, (std::set<std::string>{"wp0", "wp1", "wp2"}));

  area->_pathPoints.resize(1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(area->GetPathPoint()->Name(), "wp0");

  engine::LogCapture log;
  area->_pathPoints.clear();
  // An empty list gives null together with the error, so a caller has to check the result before
  // using it.
  EXPECT_EQ(area->GetPathPoint(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "BotArea \"yard\": no path points"));
}

}  // namespace
