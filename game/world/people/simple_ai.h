// simple_ai.h - a lighter brain for figures that only roam around where they started and
// sleep: no zones, no points to hold.
//
//   { "type": "SimpleAI", "aiBehavior": 1, "walkSpeed": 1.2, "wanderRange": 12 }
//
// Every WanderCheck seconds (8 to 15, drawn at start) it walks to a spot within
// wanderRange / 2 + 2 metres of its start on each axis, unless it sleeps or is a DayWorking
// figure (which stand). By day DayWorking figures work and the rest idle about; by night
// NightWorking ones work and the rest sleep. The motion is told through the animator's
// "State": 2 walking, 3 asleep, 1 otherwise. Needs a NavAgent; without a PersonAnimator it
// never lands and stands.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/signal/signal.h"
#include "game/world/people/ai_state.h"

namespace engine {
class NavAgent;
}

namespace game {

class BotArea;
class PersonAnimator;

class SimpleAI : public engine::Component {
 public:
  AIState aiState = AIState::Idle;
  AIBehavior aiBehavior = AIBehavior::DayWorking;
  float walkSpeed = 1.0f;
  int32_t wanderRange = 40;      // metres across the square it roams (plus 2 each side)
  bool UseAnimations = true;
  bool IsAlert = false;
  bool IsWayPoints = false;
  engine::Handle<BotArea> area;
  std::vector<engine::Handle<engine::SceneObject>> wayPoints;
  engine::Handle<PersonAnimator> _anim;
  int32_t WanderCheck = 10;      // seconds between roams; drawn at start
  glm::vec3 startPosition{0.0f};
  glm::vec3 destination{0.0f};
  engine::Handle<engine::NavAgent> _agent;
  bool isGrounded = false;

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
  void OnDisable() override;

 private:
  engine::Routine StartUp();
  bool Stands() const { return aiState == AIState::Sleep || aiBehavior == AIBehavior::DayWorking; }

  engine::SubscriptionId onDay_ = 0;
  engine::SubscriptionId onNight_ = 0;
};

}  // namespace game
