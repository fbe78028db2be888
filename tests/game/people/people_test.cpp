// The islanders: walking around what stands in their way, their day at work and their night
// at home, the zones' standing points, the motion their arrival and departure trigger, and
// the area's draw.
#include <cmath>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "game/core/event_handler.h"
#include "game/world/people/bot_area.h"
#include "game/world/people/interactive_zone.h"
#include "game/world/people/people_ai.h"
#include "game/world/people/person_animator.h"
#include "game/world/people/way_point_handler.h"
#include "tests/game/people/people_world.h"

namespace {

using game::AIBehavior;
using game::AIState;
using game::PeopleAI;
using game::PersonAnimator;
using Pose = game::PersonAnimator::Pose;

// A person with the usual parts; `ai` holds the PeopleAI's fields.
std::string Person(const std::string& id, glm::vec3 at, const std::string& ai, bool animated = true) {
  // Doubled braces come out as single ones in the JSON. Only x and z of `at` are used, so a person
  // is placed at height 0. Without `animated` the PersonAnimator is left out entirely, which the
  // landing test relies on.
  return fmt::format(
      R"({{"id": "{}", "position": [{}, 0, {}], "components": [{{"type": "NavAgent", "speed": 1.5}},{}
          {{"type": "PeopleAI", {}}}]}})",
      id, at.x, at.z, animated ? R"({"type": "PersonAnimator"},)" : "", ai);
}

// An area, a work place and a home, each a few points on the ground.
const char* kZones = R"(
  {"id": "area", "components": [{"type": "BotArea", "_pathPoints": ["a0"]}],
   "children": [{"id": "a0", "position": [0, 0, 6]}]},
  {"id": "work", "components": [{"type": "InteractiveZone", "_pathPoints": ["w0", "w1"]}],
   "children": [{"id": "w0", "position": [6, 0, -4], "rotation": [0, 90, 0], "components": [{"type": "WayPointHandler"}]},
                {"id": "w1", "position": [7, 0, -4], "components": [{"type": "WayPointHandler"}]}]},
  {"id": "home", "components": [{"type": "InteractiveZone", "_pathPoints": ["h0", "h1"]}],
   "children": [{"id": "h0", "position": [-6, 0, -4], "components": [{"type": "WayPointHandler"}]},
                {"id": "h1", "position": [-7, 0, -4], "components": [{"type": "WayPointHandler"}]}]})";

// Goes inside the PeopleAI's braces and names the ids of kZones, so the two must be loaded
// together.
const char* kZoneRefs = R"("area": "area", "workZone": "work", "homeZone": "home", "_walkSpeed": 2)";

// Height is left out, so a figure's fall or its stand above the ground doesn't count as distance
// from its goal.
float GroundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The hut is on layer 9, which PeopleWorld bakes as an obstacle, and spans x from -3 to 3 and z
// from -0.5 to 0.5. The person starts at z = -6 and its area's only point is at z = 6, so the
// direct way leads through it.
TEST(PeopleWalk, APersonGoesRoundAHutToTheOnlyPointOfItsArea) {
  test::PeopleWorld w;
  // The hut stands across the straight line from the person to the point behind it.
  ASSERT_TRUE(w.Load(fmt::format(R"([
      {{"id": "hut", "layer": 9, "position": [0, 0, 0], "components": [{{"type": "BoxCollider", "center": [0, 1, 0], "size": [6, 2, 1]}}]}},
      {{"id": "area", "components": [{{"type": "BotArea", "_pathPoints": ["behind"]}}],
        "children": [{{"id": "behind", "position": [0, 0, 6]}}]}},
      {}])",
                                 Person("walker", {0, 0, -6}, R"("area": "area", "_walkSpeed": 2)"))));
  engine::SceneObject* walker = w.Object("walker");
  bool throughTheHut = false;
  // Watched on every frame, as the end position alone wouldn't show a walk through the wall. At 2
  // m/s a frame covers about 0.03 m, far less than the hut's depth of 1 m, so no crossing falls
  // between two samples.
  for (int frame = 0; frame < 60 * 20; ++frame) {
    w.world.Step(1.0 / 60.0);
    const glm::vec3 at = walker->Position();
    if (std::abs(at.x) < 3.0f && std::abs(at.z) < 0.5f) throughTheHut = true;
  }
  EXPECT_FALSE(throughTheHut) << "it walked through the hut";
  EXPECT_LT(GroundDistance(walker->Position(), {0, 0, 6}), 0.5f) << "it should reach the point behind the hut";
  EXPECT_EQ(w.Get<PeopleAI>("walker")->aiState, AIState::Idle) << "no zones: it wanders by day";
  // Shows that the way came from the planner.
  EXPECT_GE(engine::NavWorld::Of(w.world).pathsPlanned, 1u);
}

TEST(PeopleDay, APersonWorksByDaySleepsAtNightAndGoesBackToWorkInTheMorning) {
  test::PeopleWorld w;
  // The + 1 skips the line break that opens the raw string. Load cuts the leading bracket and
  // appends the rest to its own array of ground and surface, so the text must begin with exactly
  // that character.
  ASSERT_TRUE(w.Load(fmt::format("[{}, {}]", kZones + 1, Person("p", {0, 0, 0}, kZoneRefs))));
  PeopleAI* person = w.Get<PeopleAI>("p");
  PersonAnimator* motion = w.Get<PersonAnimator>("p");
  w.Run(1.0);
  EXPECT_TRUE(person->isGrounded) << "it has landed from its fall";
  EXPECT_EQ(person->aiState, AIState::Work) << "no day and night cycle: it is day";
  // The first work point is about 7.2 m from the origin, some five seconds at walking speed, which
  // leaves time for standing up to the work pose.
  w.Run(12.0);
  // The second work point lies exactly 1 m further on, so a limit below 1 m tells the two apart.
  EXPECT_LT(GroundDistance(w.Object("p")->Position(), {6, 0, -4}), 1.0f) << "at the first work point";
  EXPECT_EQ(motion->CurrentPose(), Pose::Work);

  // The event sets the goal at once: state and alert are checked before another frame runs, and
  // only the walk itself needs time.
  game::EventHandler::Of(w.world).OnNightEvent();
  EXPECT_EQ(person->aiState, AIState::Sleep);
  EXPECT_TRUE(person->IsAlert);
  // From work to home is 12 m along x, so 14 seconds cover the walk at either of the speeds given
  // and the change of pose.
  w.Run(14.0);
  EXPECT_LT(GroundDistance(w.Object("p")->Position(), {-6, 0, -4}), 1.0f) << "at home";
  EXPECT_EQ(motion->CurrentPose(), Pose::Relax) << "lying down to sleep";

  w.Run(30.0);  // past the point's lock: a wander turn must not send it elsewhere in the night
  EXPECT_LT(GroundDistance(w.Object("p")->Position(), {-6, 0, -4}), 1.0f) << "it keeps its bed";

  game::EventHandler::Of(w.world).OnDayEvent();
  EXPECT_EQ(person->aiState, AIState::Work);
  w.Run(14.0);
  // The wider limit accepts either work point, since the second is 1 m from the first.
  EXPECT_LT(GroundDistance(w.Object("p")->Position(), {6, 0, -4}), 1.5f) << "back at work";
  EXPECT_EQ(motion->CurrentPose(), Pose::Work);
}

// Each row fixes the goal for one mix of behaviour, standing zones and time of day. The fallbacks
// differ: a night worker by day goes home, works if there is only a work place, but idles if there
// is only a home. A lazy person by day prefers work, then home. In every row the alert flag is off
// exactly when the goal is Idle.
TEST(PeopleDay, TheGoalFollowsBehaviourZonesAndTimeOfDay) {
  const struct {
    const char* what;
    AIBehavior behaviour;
    bool workActive, homeActive, day;
    AIState goal;
    bool alert;
  } cases[] = {
      {"day worker by day", AIBehavior::DayWorking, true, true, true, AIState::Work, true},
      {"day worker, work place not built", AIBehavior::DayWorking, false, true, true, AIState::Idle, false},
      {"day worker at night", AIBehavior::DayWorking, true, true, false, AIState::Sleep, true},
      {"day worker at night, no home", AIBehavior::DayWorking, true, false, false, AIState::Idle, false},
      {"night worker by day sleeps", AIBehavior::NightWorking, true, true, true, AIState::Sleep, true},
      {"night worker by day, no home", AIBehavior::NightWorking, true, false, true, AIState::Work, true},
      {"night worker by day, no work place", AIBehavior::NightWorking, false, true, true, AIState::Idle, false},
      {"night worker at night", AIBehavior::NightWorking, true, true, false, AIState::Work, true},
      {"night worker at night, no work place", AIBehavior::NightWorking, false, true, false, AIState::Idle, false},
      {"lazy by day", AIBehavior::Lazy, true, true, true, AIState::Work, true},
      {"lazy by day, no work place", AIBehavior::Lazy, false, true, true, AIState::Sleep, true},
      {"lazy by day, nothing built", AIBehavior::Lazy, false, false, true, AIState::Idle, false},
      {"lazy at night", AIBehavior::Lazy, true, true, false, AIState::Sleep, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::PeopleWorld w;
    ASSERT_TRUE(w.Load(fmt::format("[{}, {}]", kZones + 1, Person("p", {0, 0, 0}, kZoneRefs))));
    // An inactive zone stands for a place not built yet. Both are switched before the day or night
    // call, because that call is what chooses the goal.
    w.Object("work")->SetActive(c.workActive);
    w.Object("home")->SetActive(c.homeActive);
    PeopleAI* person = w.Get<PeopleAI>("p");
    person->aiBehavior = c.behaviour;
    // Called on the person itself, without the event handler, so only its own choice is tested. No
    // time is run, so neither landing nor wandering takes part.
    if (c.day) person->OnDay();
    else person->OnNight();
    EXPECT_EQ(person->aiState, c.goal);
    EXPECT_EQ(person->IsAlert, c.alert);
  }
}

TEST(PeopleZones, TwoPeopleGetDifferentPointsAndAThirdNoneUntilALockLifts) {
  test::PeopleWorld w;
  ASSERT_TRUE(w.Load(fmt::format("[{}, {}, {}, {}]", kZones + 1, Person("p1", {0, 0, 0}, kZoneRefs),
                                 Person("p2", {1, 0, 0}, kZoneRefs), Person("p3", {2, 0, 0}, kZoneRefs))));
  w.Run(2.5);  // landed (0.9 s), sent to work by the first wander turn a second later
  std::set<glm::vec3::value_type> taken;
  int withPoint = 0;
  for (const char* id : {"p1", "p2", "p3"}) {
    const PeopleAI* person = w.Get<PeopleAI>(id);
    // A person without a free point is not on target and is left out; which of the three that is
    // doesn't matter.
    if (!person->_isOnTarget) continue;
    ++withPoint;
    // The work points differ only in x, 6 and 7, so x alone tells them apart and a shared point
    // would shrink the set.
    taken.insert(person->targetPosition.x);
  }
  EXPECT_EQ(withPoint, 2) << "the work place has two points";
  EXPECT_EQ(taken.size(), 2u) << "and two people never share one";
  EXPECT_TRUE(w.Get<game::WayPointHandler>("w0")->isLocked);

  auto* zone = w.Get<game::InteractiveZone>("work");
  EXPECT_EQ(zone->GetRandomPathPoint(5.0f), nullptr) << "every point is taken";
  // The wander time is read from the person, not written as a number, since it is how long its
  // lock lasts. The half second added below takes the run past the end.
  const int lock = w.Get<PeopleAI>("p1")->_wanderCheck;
  w.Run(lock + 0.5);
  EXPECT_FALSE(w.Get<game::WayPointHandler>("w0")->isLocked) << "the lock lifts after the wander time";
}

TEST(PeopleMotion, ArrivingTriggersTheStateOnceAndWalkingAwayTriggersMoveOnce) {
  test::PeopleWorld w;
  ASSERT_TRUE(w.Load(fmt::format("[{}, {}]", kZones + 1, Person("p", {0, 0, 0}, kZoneRefs))));
  PersonAnimator* motion = w.Get<PersonAnimator>("p");
  w.Run(2.5);  // landed, sent to work, the first animation turns have seen it walking
  EXPECT_EQ(motion->LastTriggered(), Pose::Walk);
  // Falling and landing may have set triggers of their own, so the later checks count from here.
  const int afterMove = motion->TriggersSet();
  w.Run(10.0);
  EXPECT_EQ(motion->TriggersSet(), afterMove + 1) << "arriving triggers Work once, not every half second";
  EXPECT_EQ(motion->LastTriggered(), Pose::Work);
  // Standing on at work must add nothing, though the animation turns keep coming.
  w.Run(5.0);
  EXPECT_EQ(motion->TriggersSet(), afterMove + 1);

  game::EventHandler::Of(w.world).OnNightEvent();
  w.Run(2.0);
  // One for Work on arrival and one for the walk home. After two seconds it is still on its 12 m
  // way, so no sleeping pose has been added.
  EXPECT_EQ(motion->TriggersSet(), afterMove + 2) << "walking home triggers Move once";
  EXPECT_EQ(motion->LastTriggered(), Pose::Walk);
}

// Landing depends on the animator: without one the person stays ungrounded, and an ungrounded
// person is never sent anywhere. Twenty seconds is far beyond the 0.9 seconds a normal landing
// takes, so this is a lasting state and not a delay.
TEST(PeopleMotion, WithoutAnAnimatorAPersonNeverLandsAndStaysWhereItStands) {
  engine::Log::SetStandardErrorEnabled(false);
  test::PeopleWorld w;
  ASSERT_TRUE(w.Load(fmt::format("[{}, {}]", kZones + 1, Person("p", {0, 0, 0}, kZoneRefs, false))));
  w.Run(20.0);
  const PeopleAI* person = w.Get<PeopleAI>("p");
  EXPECT_FALSE(person->isGrounded);
  EXPECT_FALSE(person->_useAnimations);
  EXPECT_LT(GroundDistance(w.Object("p")->Position(), {0, 0, 0}), 0.01f);
}

TEST(PeopleMotion, SwitchedOffAndOnAgainItFallsInAgainWithOneSetOfTimers) {
  test::PeopleWorld w;
  ASSERT_TRUE(w.Load(fmt::format("[{}, {}]", kZones + 1, Person("p", {0, 0, 0}, kZoneRefs))));
  w.Run(2.0);
  engine::SceneObject* object = w.Object("p");
  // Counted once the person has landed, so the fall's routine should no longer be among them.
  const size_t routines = w.world.GetScheduler().RoutineCount();
  // No frame runs between the switches, so timers that outlived a switch-off would pile up over
  // the three rounds and show in the count.
  for (int i = 0; i < 3; ++i) {
    object->SetActive(false);
    object->SetActive(true);
  }
  // Checked before any frame: switching on must itself reset the landing.
  EXPECT_FALSE(w.Get<PeopleAI>("p")->isGrounded) << "it drops in again";
  EXPECT_EQ(w.Get<PersonAnimator>("p")->CurrentPose(), Pose::Fall);
  w.Run(2.0);
  EXPECT_TRUE(w.Get<PeopleAI>("p")->isGrounded);
  EXPECT_LE(w.world.GetScheduler().RoutineCount(), routines) << "no fall routine left behind";
  // One wander timer: the only work point is locked once, so a second person finds the other.
  EXPECT_NE(w.Get<game::InteractiveZone>("work")->GetRandomPathPoint(1.0f), nullptr);
}

TEST(PeopleArea, EveryPointOfAnAreaCanBeDrawnAndASinglePointAlways) {
  test::PeopleWorld w;
  ASSERT_TRUE(w.Load(R"([
      {"id": "one", "components": [{"type": "BotArea", "_pathPoints": ["o0"]}], "children": [{"id": "o0"}]},
      {"id": "three", "components": [{"type": "BotArea", "_pathPoints": ["t0", "t1", "t2"]}],
       "children": [{"id": "t0"}, {"id": "t1"}, {"id": "t2"}]}])"));
  auto* one = w.Get<game::BotArea>("one");
  auto* three = w.Get<game::BotArea>("three");
  std::set<std::string> drawn;
  // With an even draw, the chance of missing one of three points 200 times is (2/3)^200, about
  // 10^-35, so a missing name means the draw can't reach it.
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(one->GetPathPoint(), w.Object("o0"));
    drawn.insert(three->GetPathPoint()->Name());
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"t0", "t1", "t2"})) << "the last point is drawn too";
}

}  // namespace
