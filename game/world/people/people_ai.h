// people_ai.h - the brain of one islander: wanders over its group's area, works in its work
// place by day, sleeps at home by night, and plays the matching motion.
//
//   { "template": "stone/Person", "position": [1, 0, 0], "components": [
//       { "type": "PeopleAI", "area": "camp_area", "workZone": "camp_work",
//         "homeZone": "camp_home", "aiBehavior": 0, "_walkSpeed": 1 } ] }
//
// The person needs a NavAgent (it walks the World's grid) and a PersonAnimator on its object.
// Its goal changes only on the hub's onDay and onNight (and once, half a second after its
// start); between those the wander timer sends it to a new area point (Idle) or to a free
// point of its zone (Work, Sleep), which it keeps until the next change of day.
//
//   behaviour     day, work place live      day, no work place        night
//   DayWorking    Work                      Idle                      Sleep if home, else Idle
//   NightWorking  Sleep if home, else Work  Idle                      Work if work place, else Idle
//   Lazy          Work                      Sleep if home, else Idle  Sleep if home, else Idle
//
// Each time the person is switched on (a stage of its group appears) it drops in from above;
// once it has landed it is grounded and starts wandering. Without a PersonAnimator it never
// lands and stays where it stands. Its timers are replaced, never added to, when it is
// switched on again.
//
// When it cannot do its job: a missing, inactive or full zone leaves it where it is; a
// missing or empty area is logged once and the person stands; a destination off the grid
// counts as a path failure in the nav service and the person stands until the next turn.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/signal/signal.h"
#include "game/world/people/ai_state.h"

namespace engine {
class NavAgent;
}

namespace game {

class BotArea;
class InteractiveZone;
class PersonAnimator;

class PeopleAI : public engine::Component {
 public:
  static constexpr float kArrivedDistance = 1.0f;  // metres (on the ground plane) from the target
  static constexpr float kTurnSeconds = 1.0f;
  static constexpr double kAnimationsEvery = 0.5;
  static constexpr double kStartDelay = 0.5;

  AIState aiState = AIState::Idle;               // current goal
  AIBehavior aiBehavior = AIBehavior::DayWorking;
  int32_t _walkSpeed = 200;                       // metres a second, given to the agent at start
  bool _useAnimations = true;
  bool IsAlert = false;                           // it has a zone to go to
  bool IsWayPoints = false;                       // it follows authored waypoints instead of the area
  engine::Handle<BotArea> area;
  engine::Handle<InteractiveZone> workZone;
  engine::Handle<InteractiveZone> homeZone;
  std::vector<engine::Handle<engine::SceneObject>> wayPoints;
  int32_t _wanderCheck = 10;                      // seconds between wander turns; drawn at start
  glm::vec3 _startPosition{0.0f};
  glm::vec3 _destination{0.0f};
  engine::Handle<engine::NavAgent> _agent;
  engine::Handle<PersonAnimator> _anim;
  bool isGrounded = false;                        // it has landed from its fall
  bool _isOnTarget = false;                       // it holds a zone point until the next change of day
  glm::vec3 targetPosition{0.0f};
  glm::vec3 targetRotation{0.0f};                 // Euler degrees, 0 .. 360
  AIState _lastAIState = AIState::Idle;           // whose motion was triggered last
  int32_t wayIndex = 0;                           // the waypoint to walk to
  bool _isRotating = false;                       // the turn to targetRotation has been started

  void OnDay();
  void OnNight();
  void Wander();
  void UpdateAnimations();

  // For a controlling area; nothing in the game calls these.
  void InitAI(BotArea* botArea);
  void UpdateAI();
  void FindRandomPoint(glm::vec3 boundsMin, glm::vec3 boundsMax);

  void Load(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  engine::Routine StartUp();
  engine::Routine FallIn();
  bool IsDay();
  bool PathValid();
  void SendTo(glm::vec3 destination);
  void StartTurn();
  static bool Live(const InteractiveZone* zone);
  static bool Active(const InteractiveZone* zone);

  engine::SubscriptionId onDay_ = 0;
  engine::SubscriptionId onNight_ = 0;
  engine::RoutineHandle fallIn_;
  engine::TimerId wanderTimer_ = 0;
  engine::TimerId animationsTimer_ = 0;
  glm::quat turnFrom_{1.0f, 0.0f, 0.0f, 0.0f};
  float turnTime_ = -1.0f;  // seconds into the running turn; negative: none runs
  bool areaWarned_ = false;
};

}  // namespace game
