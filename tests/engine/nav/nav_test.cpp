// The walkable grid and the agents that walk it: obstacles walked around and never through,
// unreachable goals refused, re-bakes that touch only what changed, and the agent's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_world.h"
#include "engine/object/world.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

// Builds a small world of colliders, lets its NavWorld bake a walkable grid from them, and checks
// both the planner's answers and the walks of agents stepped frame by frame. The fixture's surface
// hands the grid settings to NavWorld; the tests then add, move or remove boxes. Agents get their
// paths from that same NavWorld, so its counts of plans, failures and bakes cover all agents of a
// test. Colliders are read at a frame's first query, so a change made after one needs a step
// before it shows. The last two tests stand apart from the fixture and cover unusable settings and
// loading from data.
constexpr double kFrame = 1.0 / 60.0;
// Kept apart from layer 0, the walkable one, so the layer alone decides whether a box is an
// obstacle or a floor.
constexpr int kObstacleLayer = 8;
constexpr float kRadius = 0.3f;
// The 20 m ground makes 40 cells a side at this size, 1600 in all; the strip bound in the re-bake
// test relies on that 40.
constexpr float kCell = 0.5f;

// Open ground 20 x 20 m around the origin at y = 0; obstacles are boxes on their own layer.
class NavTest : public ::testing::Test {
 protected:
  NavTest() {
    ground = world.CreateObject("ground");
    ground->AddComponent<GroundCollider>();
    settings.boundsMin = {-10, -10};
    settings.boundsMax = {10, 10};
    settings.cellSize = kCell;
    settings.agentRadius = kRadius;
    settings.walkableLayers = LayerBit(0);
    settings.obstacleLayers = LayerBit(kObstacleLayer);
    surface = world.CreateObject("surface")->AddComponent<NavSurface>();
    surface->settings = settings;
    // The component was added before its settings were assigned, so it has to go off and on again
    // for NavWorld to receive them.
    surface->SetEnabled(false);
    surface->SetEnabled(true);  // hands over the settings made above
  }

  // The centre is the middle of the box, not its foot: a box 2 m high stands on the ground with
  // its centre at y = 1.
  SceneObject* AddBox(const std::string& name, glm::vec3 center, glm::vec3 size, int layer = kObstacleLayer) {
    SceneObject* box = world.CreateObject(name);
    box->SetLocalPosition(center);
    box->SetLayer(layer);
    box->AddComponent<BoxCollider>()->size = size;
    return box;
  }

  NavAgent* AddAgent(glm::vec3 at) {
    SceneObject* walker = world.CreateObject("walker");
    walker->SetLocalPosition(at);
    return walker->AddComponent<NavAgent>();
  }

  NavWorld& nav() { return NavWorld::Of(world); }

  // Steps until the agent arrives (bounded); calls `each` after every frame.
  template <class Each>
  bool WalkUntilArrived(NavAgent* agent, int maxFrames, Each each) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      world.Step(kFrame);
      each();
      // Both are asked, so the walk ends only when the path has been let go as well; callers then
      // check where the agent rests.
      if (agent->HasArrived() && !agent->HasPath()) return true;
    }
    return false;
  }
  // 1200 frames are 20 simulated seconds; an agent that never arrives gives false instead of an
  // endless loop.
  bool WalkUntilArrived(NavAgent* agent, int maxFrames = 1200) {
    return WalkUntilArrived(agent, maxFrames, [] {});
  }

  // Distance across the ground from p to an axis-aligned box footprint (0 inside).
  static float DistanceToFootprint(glm::vec3 p, glm::vec3 center, glm::vec3 size) {
    // Each axis gives how far p lies beyond the half size, or 0 within it. For a wall 1 x 8 m
    // around the origin, p = (1, 0, 0) gives dx = 1 - 0.5 = 0.5 and dz = 0, so 0.5 m. Height plays
    // no part.
    const float dx = std::max(0.0f, std::abs(p.x - center.x) - size.x * 0.5f);
    const float dz = std::max(0.0f, std::abs(p.z - center.z) - size.z * 0.5f);
    return std::sqrt(dx * dx + dz * dz);
  }

  World world;
  SceneObject* ground;
  NavGridSettings settings;
  NavSurface* surface;
};

// ---- walking around things -----------------------------------------------------------------

TEST_F(NavTest, AgentWalksAroundAWallToItsGoalAndNeverThroughIt) {
  const glm::vec3 wallCenter{0, 1, 0};
  const glm::vec3 wallSize{1, 2, 8};
  AddBox("wall", wallCenter, wallSize);
  NavAgent* agent = AddAgent({-5, 0, 0});
  const glm::vec3 goal{5, 0, 0};
  ASSERT_TRUE(agent->SetDestination(goal));
  EXPECT_TRUE(agent->HasPath());
  EXPECT_GT(agent->Corners().size(), 2u) << "a straight line would cross the wall";

  float closest = 1e9f;
  const bool arrived = WalkUntilArrived(agent, 1200, [&] {
    closest = std::min(closest, DistanceToFootprint(agent->Object().Position(), wallCenter, wallSize));
  });
  ASSERT_TRUE(arrived);
  EXPECT_LT(glm::distance(agent->Object().Position(), goal), 0.05f);
  // The walker may come a fifth of a cell nearer than its radius: 0.3 - 0.1 = 0.2 m. Touching the
  // wall would give 0 and fail.
  EXPECT_GE(closest, kRadius - kCell / 5.0f) << "the walker brushed through the wall";
  // One plan serves the whole walk; a larger count would mean the agent planned again though
  // nothing had changed.
  EXPECT_EQ(nav().pathsPlanned, 1u);
  EXPECT_EQ(nav().pathFailures, 0u);
}

TEST_F(NavTest, AgentPlansAgainWhenAWallAppearsAcrossItsWay) {
  NavAgent* agent = AddAgent({-5, 0, 0});
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  ASSERT_EQ(agent->Corners().size(), 2u);
  for (int i = 0; i < 20; ++i) world.Step(kFrame);
  // The wall's near face will be at x = -0.5, so the agent must still be short of it for the wall
  // to lie across its way.
  ASSERT_LT(agent->Object().Position().x, -2.0f);

  // A wall from the lower edge up to z = 6: the way round is past its upper end.
  const glm::vec3 wallCenter{0, 1, -2};
  // 16 m deep around z = -2 reaches from -10, the grid's edge, to 6, which leaves 4 m open at the
  // upper end only.
  const glm::vec3 wallSize{1, 2, 16};
  AddBox("wall", wallCenter, wallSize);
  float closest = 1e9f;
  ASSERT_TRUE(WalkUntilArrived(agent, 1800, [&] {
    closest = std::min(closest, DistanceToFootprint(agent->Object().Position(), wallCenter, wallSize));
  }));
  EXPECT_LT(glm::distance(agent->Object().Position(), glm::vec3(5, 0, 0)), 0.05f);
  EXPECT_GE(closest, kRadius - kCell / 5.0f);
  // One plan for the request and one for the new wall, not one for each frame spent walking round
  // it.
  EXPECT_EQ(nav().pathsPlanned, 2u);
}

TEST_F(NavTest, GoalsThatCannotBeReachedFailCleanly) {
  // A closed pen of four walls around (5, 5), and a big block around (-5, 5).
  AddBox("north", {5, 1, 7}, {5, 2, 1});
  // North and south span x from 2.5 to 7.5, east and west span z from 2.5 to 7.5. The walls
  // overlap at the corners, so there is no gap to slip through, and 3 x 3 m inside stay open.
  AddBox("south", {5, 1, 3}, {5, 2, 1});
  AddBox("east", {7, 1, 5}, {1, 2, 5});
  AddBox("west", {3, 1, 5}, {1, 2, 5});
  // Its middle is 3.5 m from the nearest side, so a goal there has no open ground close by to snap
  // to.
  AddBox("block", {-5, 1, 5}, {7, 2, 7});
  const struct {
    const char* name;
    glm::vec3 goal;
  } cases[] = {
      {"inside the pen", {5, 0, 5}},
      {"far off the grid", {60, 0, 60}},
      {"deep inside a block, beyond the snapping reach", {-5, 0, 5}},
  };
  NavAgent* agent = AddAgent({-5, 0, -5});
  uint64_t failures = nav().pathFailures;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(agent->SetDestination(c.goal));
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FALSE(agent->PathPending());
    // Each refused request counts one failure, and counts it inside SetDestination, before the
    // world is stepped.
    EXPECT_EQ(nav().pathFailures, ++failures);
    world.Step(kFrame);
    EXPECT_EQ(agent->Object().Position(), glm::vec3(-5, 0, -5)) << "a refused agent stands";
  }
  EXPECT_EQ(nav().pathsPlanned, 0u);
  std::vector<glm::vec3> corners;
  EXPECT_EQ(nav().Plan({-5, 0, -5}, {5, 0, 5}, corners), NavPathResult::Unreachable);
  // Both ends are bad here, as the goal lies in the pen; the start's fault is the one reported.
  EXPECT_EQ(nav().Plan({60, 0, 60}, {5, 0, 5}, corners), NavPathResult::StartOffGrid);
  EXPECT_TRUE(corners.empty());
}

// ---- re-baking -----------------------------------------------------------------------------

TEST_F(NavTest, RemovingAnObstacleOpensTheWayAndRebakesOnlyItsCells) {
  SceneObject* wall = AddBox("wall", {0, 1, 0}, {1, 2, 30});  // wall to wall across the grid
  NavAgent* agent = AddAgent({-5, 0, 0});
  EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
  // Read after the refused request, whose query has already baked the grid with the wall in it.
  const uint64_t bakes = nav().bakes;
  const int total = nav().Grid().CellCount();

  wall->SetActive(false);
  world.Step(kFrame);
  EXPECT_EQ(nav().bakes, bakes + 1);
  // The wall's strip, grown by the radius and a cell on each side: 1 + 2 * (0.3 + 0.5) m
  // wide, the grid's full 20 m deep.
  const int stripCells = static_cast<int>(std::ceil((1.0f + 2.0f * (kRadius + kCell)) / kCell) + 1) * 40;
  EXPECT_GT(nav().lastBakedCells, 0);
  // With these numbers the bound is ceil(2.6 / 0.5) + 1 = 7 columns of 40 cells, 280 in all. A
  // full bake would be 1600 and fail here as well as against the quarter, 400, below.
  EXPECT_LE(nav().lastBakedCells, stripCells);
  EXPECT_LT(nav().lastBakedCells, total / 4);
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  EXPECT_EQ(agent->Corners().size(), 2u) << "the open ground is crossed in one straight line";
  EXPECT_TRUE(WalkUntilArrived(agent));

  // A frame where nothing changed bakes nothing; moving a box bakes its old and new place.
  world.Step(kFrame);
  EXPECT_EQ(nav().bakes, bakes + 1);
  SceneObject* rock = AddBox("rock", {-6, 0.5f, -6}, {1, 1, 1});
  world.Step(kFrame);
  const int placed = nav().lastBakedCells;
  rock->SetLocalPosition({6, 0.5f, 6});
  world.Step(kFrame);
  EXPECT_EQ(nav().bakes, bakes + 3);
  // The move is 12 m on each axis, a whole 24 cells, so the rock covers the same pattern of cells
  // in both places and the count exactly doubles.
  EXPECT_EQ(nav().lastBakedCells, 2 * placed);
  glm::vec3 spot;
  // The short reach of 0.1 m keeps the query from snapping to a neighbouring cell, so it tells
  // whether this very place opened, and the next one whether the new place closed.
  ASSERT_TRUE(nav().SamplePosition({-6, 0, -6}, 0.1f, spot));
  EXPECT_FALSE(nav().SamplePosition({6, 0, 6}, 0.1f, spot));
}

TEST_F(NavTest, SameSettingsKeepTheBake) {
  AddBox("rock", {2, 0.5f, 2}, {1, 1, 1});
  // Lets the bake that takes in the rock happen first, so the counts below hold only what the
  // settings cause.
  world.Step(kFrame);
  const uint64_t bakes = nav().bakes;
  surface->SetEnabled(false);
  surface->SetEnabled(true);  // cleared, then the same settings again: a full bake
  world.Step(kFrame);
  EXPECT_EQ(nav().bakes, bakes + 1);
  nav().Configure(settings);  // the same as now: nothing to do
  world.Step(kFrame);
  EXPECT_EQ(nav().bakes, bakes + 1);
}

// ---- ground --------------------------------------------------------------------------------

TEST_F(NavTest, GroundHeightStepsAndSlopes) {
  // A low step (0.3 m) and a high platform (1.2 m) on the walkable layer, and a steep ramp.
  AddBox("step", {-5, 0.15f, 5}, {3, 0.3f, 3}, 0);
  // The top is the centre height plus half the size: 0.6 + 0.6 = 1.2 m here and 0.15 + 0.15 = 0.3
  // m for the step, the heights expected below.
  AddBox("platform", {5, 0.6f, 5}, {3, 1.2f, 3}, 0);
  SceneObject* ramp = AddBox("ramp", {5, 0.5f, -5}, {3, 1, 3}, 0);
  // Turned about x, the large upper face leans 60 degrees from level, and it is the face straight
  // above the ramp's middle, where the case samples.
  ramp->SetLocalRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0)));
  const struct {
    const char* name;
    glm::vec3 point;
    bool walkable;
    float height;
    bool reachable;  // from the origin
  } cases[] = {
      {"open ground", {0, 5, 0}, true, 0.0f, true},
      {"a step up one can take", {-5, 0, 5}, true, 0.3f, true},
      {"a platform too high to step onto", {5, 0, 5}, true, 1.2f, false},
      {"a slope too steep to stand on", {5, 0, -5}, false, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glm::vec3 spot;
    // The reach is measured across the ground: the open-ground point hangs 5 m up and is still
    // found within 0.01 m.
    ASSERT_EQ(nav().SamplePosition(c.point, 0.01f, spot), c.walkable);
    if (c.walkable) {
      EXPECT_NEAR(spot.y, c.height, 1e-3f);
    }
    // Walkable and reachable are separate answers: one can stand on the platform, yet no way leads
    // up to it.
    EXPECT_EQ(nav().Reachable({0, 0, 0}, c.point, 0.01f), c.reachable);
  }
  NavAgent* agent = AddAgent({0, 0, 0});
  ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
  ASSERT_TRUE(WalkUntilArrived(agent));
  EXPECT_NEAR(agent->Object().Position().y, 0.3f, 1e-3f) << "the walker stands on the step";
}

// ---- agent controls ------------------------------------------------------------------------

TEST_F(NavTest, StoppingDistanceWithAndWithoutBraking) {
  const struct {
    float stoppingDistance;
    bool autoBraking;
  } cases[] = {{0.0f, true}, {1.0f, true}, {2.5f, true}, {0.0f, false}, {1.5f, false}};
  const glm::vec3 goal{5, 0, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stopping " << c.stoppingDistance << " braking " << c.autoBraking);
    NavAgent* agent = AddAgent({-5, 0, -5});
    agent->stoppingDistance = c.stoppingDistance;
    agent->autoBraking = c.autoBraking;
    ASSERT_TRUE(agent->SetDestination(goal));
    ASSERT_TRUE(WalkUntilArrived(agent));
    // The way is one straight line on open ground, so the distance to the goal equals the path
    // left to walk. Without braking the agent must still not run past the mark.
    EXPECT_NEAR(glm::distance(agent->Object().Position(), goal), c.stoppingDistance, 0.01f);
    EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
    EXPECT_LE(agent->RemainingDistance(), c.stoppingDistance + 0.01f);
    // Each case gets a fresh agent from the same start, and the one before it is gone from the
    // world.
    world.Destroy(&agent->Object());
  }
}

TEST_F(NavTest, PaceEasesUpToSpeedAndFacesTheWayItWalks) {
  NavAgent* agent = AddAgent({-8, 0, 0});
  agent->speed = 3.0f;
  agent->acceleration = 6.0f;
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  world.Step(kFrame);
  // From rest, one frame adds acceleration times time: 6 / 60 = 0.1 m/s.
  EXPECT_NEAR(agent->CurrentSpeed(), 6.0f * kFrame, 1e-4f);
  // Full speed takes 3 / 6 = 0.5 s, or 30 frames. After 61 frames the agent has gone a little over
  // 2 m of its 16, so it is cruising and far from braking for the goal.
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_FLOAT_EQ(agent->CurrentSpeed(), 3.0f);
  EXPECT_NEAR(agent->Velocity().x, 3.0f, 1e-4f);
  EXPECT_NEAR(agent->Object().Forward().x, 1.0f, 1e-3f);
  EXPECT_TRUE(std::isfinite(agent->RemainingDistance()));
}

TEST_F(NavTest, StopBrakesAndHoldsThePathUntilResume) {
  NavAgent* agent = AddAgent({-8, 0, 0});
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  for (int i = 0; i < 40; ++i) world.Step(kFrame);
  agent->Stop();
  // Two seconds to brake to a halt; the position is noted only after that, because the next check
  // wants it exactly unchanged over another second.
  for (int i = 0; i < 120; ++i) world.Step(kFrame);
  const glm::vec3 held = agent->Object().Position();
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_EQ(agent->Object().Position(), held);
  EXPECT_TRUE(agent->IsStopped());
  EXPECT_TRUE(agent->HasPath());
  // Standing still is not arriving: the path is kept and most of it is still ahead.
  EXPECT_FALSE(agent->HasArrived());
  EXPECT_EQ(agent->Velocity(), glm::vec3(0.0f));
  agent->Resume();
  ASSERT_TRUE(WalkUntilArrived(agent));
  EXPECT_LT(glm::distance(agent->Object().Position(), glm::vec3(8, 0, 0)), 0.05f);
}

TEST_F(NavTest, WarpSnapsToWalkableGroundAndDropsThePath) {
  const glm::vec3 blockCenter{0, 1, 5};
  const glm::vec3 blockSize{2, 2, 2};
  AddBox("block", blockCenter, blockSize);
  NavAgent* agent = AddAgent({-8, 0, -8});
  ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
  world.Step(kFrame);

  ASSERT_TRUE(agent->Warp({3, 0, 3}));
  // An open spot is taken exactly as given, not moved to the middle of its cell.
  EXPECT_EQ(agent->Object().Position(), glm::vec3(3, 0, 3));
  EXPECT_FALSE(agent->HasPath());
  world.Step(kFrame);
  EXPECT_EQ(agent->Object().Position(), glm::vec3(3, 0, 3)) << "a warped agent stands";

  ASSERT_TRUE(agent->Warp(blockCenter)) << "onto the block: the nearest open ground beside it";
  EXPECT_GE(DistanceToFootprint(agent->Object().Position(), blockCenter, blockSize), kRadius);
  // Together with the line above, the agent must land between 0.3 and 1.3 m from the block: clear
  // of it by its radius, but no farther off than two more cells.
  EXPECT_LT(DistanceToFootprint(agent->Object().Position(), blockCenter, blockSize), kRadius + 2 * kCell);

  const glm::vec3 before = agent->Object().Position();
  // 40 m is far outside the 10 m bounds. A refused warp must leave the agent where it was.
  EXPECT_FALSE(agent->Warp({40, 0, 40}));
  EXPECT_EQ(agent->Object().Position(), before);
}

TEST_F(NavTest, PlansBeyondTheFrameBudgetWaitAsPending) {
  nav().maxPlansPerFrame = 2;
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 5; ++i) agents.push_back(AddAgent({-8.0f + static_cast<float>(i), 0, -8}));
  // A request that has to wait also returns true; false is kept for goals known to be out of
  // reach.
  for (NavAgent* agent : agents) ASSERT_TRUE(agent->SetDestination({8, 0, 8}));
  EXPECT_EQ(std::count_if(agents.begin(), agents.end(), [](NavAgent* a) { return a->PathPending(); }), 3);
  // No path means no known length, so the distance is infinite rather than 0, which would read as
  // being there already.
  EXPECT_TRUE(std::isinf(agents[4]->RemainingDistance()));
  EXPECT_FALSE(agents[4]->HasArrived());
  // Two plans were made at once and three wait. At two a frame, the first step takes two of them
  // and the second step the last.
  world.Step(kFrame);
  world.Step(kFrame);
  for (NavAgent* agent : agents) {
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
  }
  EXPECT_EQ(nav().pathsPlanned, 5u);
}

// ---- paths ---------------------------------------------------------------------------------

TEST_F(NavTest, SmoothingLeavesNoZigZagsOnOpenGround) {
  std::vector<glm::vec3> corners;
  const glm::vec3 goals[] = {{7, 0, 3}, {-6, 0, 8}, {9, 0, -1}, {-3.3f, 0, -9.1f}};
  for (const glm::vec3 goal : goals) {
    SCOPED_TRACE(testing::Message() << goal.x << ", " << goal.z);
    ASSERT_EQ(nav().Plan({0.2f, 0, 0.1f}, goal, corners), NavPathResult::Found);
    ASSERT_EQ(corners.size(), 2u);
    // The path ends on the goal itself, not on a cell's centre, even for a point such as (-3.3,
    // -9.1).
    EXPECT_EQ(corners.back(), goal);
  }

  // Round a block: a few corners, each leg clear, and no corner that a straight leg would skip.
  AddBox("block", {0, 1, 0}, {3, 2, 3});
  world.Step(kFrame);  // queries see colliders as they were at the frame's first query
  ASSERT_EQ(nav().Plan({-6, 0, -1}, {6, 0, 1.5f}, corners), NavPathResult::Found);
  EXPECT_GE(corners.size(), 3u);
  EXPECT_LE(corners.size(), 5u);
  // Every leg has to be walkable by itself, or the smoothing has cut across the block.
  for (size_t i = 1; i < corners.size(); ++i)
    EXPECT_TRUE(nav().Grid().LineOfSight(corners[i - 1], corners[i])) << "leg " << i;
  // Looks from each corner to the one after next: if that line were clear, the corner between them
  // would be a needless bend.
  for (size_t i = 2; i < corners.size(); ++i)
    EXPECT_FALSE(nav().Grid().LineOfSight(corners[i - 2], corners[i])) << "corner " << i - 1 << " is not needed";
  float length = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  // The straight line is sqrt(12² + 2.5²), about 12.3 m, so the detour may add little more than 2
  // m.
  EXPECT_LT(length, 14.5f) << "the way round hugs the block";
}

TEST_F(NavTest, RandomPointsAreReachableInsideTheCircleAndRepeatBySeed) {
  AddBox("block", {2, 1, 0}, {2, 2, 6});
  AddBox("north", {5, 1, 7}, {5, 2, 1});  // a pen inside the circle: never picked
  // The pen's middle is about 7.1 m from the centre, inside the 8 m circle and walkable, so only
  // the reachability test can rule it out.
  AddBox("south", {5, 1, 3}, {5, 2, 1});
  AddBox("east", {7, 1, 5}, {1, 2, 5});
  AddBox("west", {3, 1, 5}, {1, 2, 5});
  const glm::vec3 center{0, 0, 0};
  // Equal seeds drawn in step must give equal points; an extra draw by one call alone would set
  // the two apart from there on.
  Random first(7), second(7);
  for (int i = 0; i < 200; ++i) {
    glm::vec3 a, b;
    ASSERT_TRUE(nav().RandomPoint(center, 8.0f, first, a));
    ASSERT_TRUE(nav().RandomPoint(center, 8.0f, second, b));
    EXPECT_EQ(a, b);
    EXPECT_LE(glm::distance(glm::vec2(a.x, a.z), glm::vec2(0)), 8.0f + 1e-4f);
    // With a reach of 0 the point itself has to be walkable; a spot beside it does not count.
    EXPECT_TRUE(nav().Reachable(center, a, 0.0f)) << a.x << ", " << a.z;
  }
  glm::vec3 spot;
  EXPECT_FALSE(nav().RandomPoint({50, 0, 50}, 3.0f, first, spot)) << "a centre off the grid";
}

TEST(NavGridTest, UnusableSettingsAreLoggedAndMadeSane) {
  const struct {
    const char* name;
    float cellSize;
    glm::vec2 boundsMin, boundsMax;
    const char* logged;
  } cases[] = {
      {"no cell size", 0.0f, {-2, -2}, {2, 2}, "cell size"},
      {"a cell size that is not a number", NAN, {-2, -2}, {2, 2}, "cell size"},
      {"inverted bounds", 0.5f, {2, 2}, {-2, -2}, "empty bounds"},
      {"bounds far too large", 0.01f, {-1e6f, -1e6f}, {1e6f, 1e6f}, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.CreateObject("ground")->AddComponent<GroundCollider>();
    NavGridSettings settings;
    settings.cellSize = c.cellSize;
    settings.boundsMin = c.boundsMin;
    settings.boundsMax = c.boundsMax;
    LogCapture capture;
    NavWorld& nav = NavWorld::Of(world);
    nav.Configure(settings);
    EXPECT_TRUE(capture.Contains(c.logged));
    // Even bounds turned inside out leave a grid of at least one cell, so later queries have
    // something to work on.
    EXPECT_GE(nav.Grid().CellCount(), 1);
    // The largest case asks for 2e6 / 0.01 = 2e8 cells a side, which must be cut down instead of
    // allocated.
    EXPECT_LE(nav.Grid().Width(), 1024);
    glm::vec3 spot;
    EXPECT_TRUE(nav.SamplePosition(glm::vec3(c.boundsMin.x, 0, c.boundsMin.y), 1.0f, spot));
    // A reach wide enough to cover the whole grid must not turn a point that is not a number into
    // a valid spot.
    EXPECT_FALSE(nav.SamplePosition(glm::vec3(NAN, 0, 0), 1e9f, spot));
  }
}

// ---- content -------------------------------------------------------------------------------

TEST(NavFieldsTest, SurfaceAndAgentReadTheirFields) {
  World world;
  SceneObject* object = world.CreateObject("walker");
  LoadContext context("scenes/test.json");
  const nlohmann::json surfaceData = {{"boundsMin", {-4, -6}}, {"boundsMax", {4, 6}},
                                      {"cellSize", 0.25},      {"agentRadius", 0.4},
                                      {"maxStep", 0.2},        {"walkableLayers", {0, 2}},
                                      {"obstacleLayers", {9}}};
  Fields surfaceFields(surfaceData, context, "walker");
  // This surface belongs to no object or world, so Load has to manage with the data and its own
  // settings.
  NavSurface surface;
  surface.Load(surfaceFields);
  EXPECT_EQ(surface.settings.boundsMin, glm::vec2(-4, -6));
  EXPECT_EQ(surface.settings.boundsMax, glm::vec2(4, 6));
  EXPECT_FLOAT_EQ(surface.settings.cellSize, 0.25f);
  EXPECT_FLOAT_EQ(surface.settings.agentRadius, 0.4f);
  EXPECT_FLOAT_EQ(surface.settings.maxStep, 0.2f);
  // A list of layer numbers becomes a single mask with one bit set for each.
  EXPECT_EQ(surface.settings.walkableLayers, LayerBit(0) | LayerBit(2));
  EXPECT_EQ(surface.settings.obstacleLayers, LayerBit(9));
  // The context is shared by all the loads in this test, so it has to be asked before the bad data
  // below marks it as failed.
  EXPECT_FALSE(context.Failed());

  const nlohmann::json agentData = {{"speed", 2}, {"stoppingDistance", 0.5}, {"autoBraking", false}};
  Fields agentFields(agentData, context, "walker");
  auto* agent = object->AddComponent<NavAgent>();
  agent->Load(agentFields);
  EXPECT_FLOAT_EQ(agent->speed, 2.0f);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
  EXPECT_FALSE(agent->autoBraking);
  EXPECT_FLOAT_EQ(agent->acceleration, 8.0f) << "absent fields keep their defaults";

  const nlohmann::json badData = {{"obstacleLayers", {40}}};
  Fields badFields(badData, context, "walker");
  NavSurface bad;
  bad.Load(badFields);
  ASSERT_TRUE(context.Failed());
  // The error must name the field, so that whoever wrote the data can find the entry.
  EXPECT_NE(context.Errors().front().find("obstacleLayers"), std::string::npos);
}

}  // namespace
}  // namespace engine
