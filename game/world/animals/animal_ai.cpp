// animal_ai.cpp - roaming on timers.
#include "game/world/animals/animal_ai.h"

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"

namespace game {

namespace {

constexpr double kFirstDecision = 1.0;     // seconds after enabling of both timers' first call
constexpr double kAnimationPeriod = 0.5;   // seconds between animation checks
constexpr float kAcceleration = 20.0f;
constexpr float kSnapToGround = 3.0f;      // metres a roaming point may move to reach ground
constexpr float kStandingSpeed = 0.01f;    // metres per second under which it counts as still

}  // namespace

void AnimalAI::Load(engine::Fields& f) {
  aiState = f.Enum("aiState", aiState);
  _walkSpeed = f.Int("_walkSpeed", _walkSpeed);
  _wanderRange = f.Int("_wanderRange", _wanderRange);
  _useAnimations = f.Bool("_useAnimations", _useAnimations);
  f.Ref("_anim", _anim);
  if (_wanderRange < 0) {
    engine::Log::Error(fmt::format("AnimalAI: _wanderRange {} is below 0, it roams as with 0", _wanderRange));
    _wanderRange = 0;
  }
}

void AnimalAI::OnCreate() {
  _wanderCheck = engine::Random::Default().Range(8, 16);
  _startPosition = Object().Position();
  _destination = _startPosition;
  if (!_anim) _anim = engine::HandleTo(Object().GetComponentInChildren<engine::Animator>(true));
  if (!_anim) _useAnimations = false;
  engine::NavAgent* agent = Object().GetComponent<engine::NavAgent>();
  if (!agent) {
    engine::Log::Error(fmt::format("AnimalAI \"{}\": no NavAgent on the object, it stands", Object().Name()));
    return;
  }
  _agent = engine::HandleTo(agent);
  agent->acceleration = kAcceleration;
  agent->speed = static_cast<float>(_walkSpeed);
  // Off and on again: it takes up the ground where the scene put it.
  agent->SetEnabled(false);
  agent->SetEnabled(true);
}

void AnimalAI::OnEnable() {
  StopTimers();
  wanderTimer_ = InvokeRepeating(kFirstDecision, static_cast<double>(_wanderCheck), [this] { Wander(); });
  animationTimer_ = InvokeRepeating(kFirstDecision, kAnimationPeriod, [this] { UpdateAnimations(); });
}

void AnimalAI::OnDisable() { StopTimers(); }

void AnimalAI::StopTimers() {
  if (wanderTimer_ != 0) CancelInvoke(wanderTimer_);
  if (animationTimer_ != 0) CancelInvoke(animationTimer_);
  wanderTimer_ = animationTimer_ = 0;
}

void AnimalAI::Wander() {
  engine::NavAgent* agent = _agent.Get();
  if (!agent || !agent->IsActiveAndEnabled()) return;
  const float reach = static_cast<float>(_wanderRange) * 0.5f + 2.0f;
  engine::Random& random = engine::Random::Default();
  const float dx = random.Range(-reach, reach);
  const float dz = random.Range(-reach, reach);
  glm::vec3 wanted = _startPosition + glm::vec3(dx, 0.0f, dz);
  // A point over the water or inside a rock goes to the nearest ground instead.
  engine::NavWorld& nav = engine::NavWorld::Of(GetWorld());
  glm::vec3 ground;
  if (nav.SamplePosition(wanted, kSnapToGround, ground)) wanted = ground;
  // No way there: keep the last destination and stand; the next decision tries again.
  if (agent->SetDestination(wanted)) _destination = wanted;
}

void AnimalAI::UpdateAnimations() {
  if (!_useAnimations) return;
  engine::Animator* anim = _anim.Get();
  const engine::NavAgent* agent = _agent.Get();
  if (!anim || !anim->IsActiveAndEnabled()) return;
  const bool walking = agent && glm::length(agent->Velocity()) > kStandingSpeed;
  // Playing the state it is in would start its clip over every half second.
  if (played_ && walking == walking_) return;
  played_ = true;
  walking_ = walking;
  anim->CrossFade(walking ? "Walk" : "Idle", 0.2f);
}

}  // namespace game
