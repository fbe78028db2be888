// The lighter figures: their day and night rules, roaming about their start, and the motion
// state they show.
#include <cmath>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/object/scene_object.h"
#include "game/core/event_handler.h"
#include "game/world/people/person_animator.h"
#include "game/world/people/simple_ai.h"
#include "tests/game/people/people_world.h"

namespace {

using game::AIBehavior;
using game::AIState;
using game::SimpleAI;

// Returns a whole scene array with one figure. It stands at (2, 0, 1), off the origin, so that
// roaming about its start can be told from roaming about the world's centre. The behaviour goes in
// as the enum's number.
std::string Figure(int behaviour) {
  return fmt::format(R"([{{"id": "f", "position": [2, 0, 1], "components": [{{"type": "NavAgent", "speed": 2}},
      {{"type": "PersonAnimator"}}, {{"type": "SimpleAI", "aiBehavior": {}, "walkSpeed": 2, "wanderRange": 8}}]}}])",
                     behaviour);
}

TEST(SimpleFigures, DayAndNightSetTheirStateByBehaviour) {
  // These figures have no zones, so behaviour and time of day alone decide. Unlike the PeopleAI, a
  // night worker idles by day instead of sleeping.
  const struct {
    AIBehavior behaviour;
    bool day;
    AIState state;
    bool alert;
  } cases[] = {
      {AIBehavior::DayWorking, true, AIState::Work, true},   {AIBehavior::NightWorking, true, AIState::Idle, false},
      {AIBehavior::Lazy, true, AIState::Idle, false},        {AIBehavior::DayWorking, false, AIState::Sleep, true},
      {AIBehavior::NightWorking, false, AIState::Work, true}, {AIBehavior::Lazy, false, AIState::Sleep, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("behaviour {} by {}", static_cast<int>(c.behaviour), c.day ? "day" : "night"));
    test::PeopleWorld w;
    ASSERT_TRUE(w.Load(Figure(static_cast<int>(c.behaviour))));
    // Lets the figure settle first, so the state checked is the one the event set.
    w.Run(1.5);
    if (c.day) game::EventHandler::Of(w.world).OnDayEvent();
    else game::EventHandler::Of(w.world).OnNightEvent();
    const SimpleAI* figure = w.Get<SimpleAI>("f");
    EXPECT_EQ(figure->aiState, c.state);
    EXPECT_EQ(figure->IsAlert, c.alert);
  }
}

TEST(SimpleFigures, AnIdleFigureRoamsNearItsStartAndADayWorkerStands) {
  test::PeopleWorld w;
  ASSERT_TRUE(w.Load(Figure(static_cast<int>(AIBehavior::Lazy))));
  engine::SceneObject* figure = w.Object("f");
  const glm::vec3 start = figure->Position();
  float farthest = 0.0f;
  bool shownWalking = false;
  // A minute of frames, enough for several walks. Position and motion are sampled on each one, as
  // both the farthest point and the walking state are passing.
  for (int frame = 0; frame < 60 * 60; ++frame) {
    w.world.Step(1.0 / 60.0);
    const glm::vec3 at = figure->Position();
    // The larger offset along x or z, not the straight distance: a corner 6 m out on both axes
    // counts as 6, not 8.5.
    farthest = std::max({farthest, std::abs(at.x - start.x), std::abs(at.z - start.z)});
    shownWalking = shownWalking || w.Get<game::PersonAnimator>("f")->State() == 2;
  }
  EXPECT_GT(farthest, 0.5f) << "it should roam";
  // Half the range of 8 is 4, and two metres more make 6; the half metre is slack.
  EXPECT_LE(farthest, 6.0f + 0.5f) << "within half its range and two metres";
  EXPECT_TRUE(shownWalking);

  game::EventHandler::Of(w.world).OnNightEvent();
  w.Run(1.0);
  EXPECT_EQ(w.Get<game::PersonAnimator>("f")->State(), 3) << "asleep";

  // A world of its own, so the night set above doesn't reach the day worker.
  test::PeopleWorld day;
  ASSERT_TRUE(day.Load(Figure(static_cast<int>(AIBehavior::DayWorking))));
  const glm::vec3 placed = day.Object("f")->Position();
  day.Run(40.0);
  EXPECT_LT(glm::length(day.Object("f")->Position() - placed), 0.01f) << "a day worker stands at its work";
}

}  // namespace
