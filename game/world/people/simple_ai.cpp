// simple_ai.cpp - roaming about the start, day and night rules, the motion's "State".
#include "game/world/people/simple_ai.h"

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "game/core/event_handler.h"
#include "game/world/day_night_cycle.h"
#include "game/world/people/bot_area.h"
#include "game/world/people/person_animator.h"

namespace game {

// Lets a figure roam around its start point and keeps its motion in step with day and night.
// OnStart runs StartUp, a coroutine that starts two repeating timers, looks up the agent and
// animator, waits out the fall and then applies the current phase. From then on the day and night
// events set aiState, one timer has Wander pick a new destination, and the other turns aiState and
// the agent's speed into the animator's "State". Wander does nothing until isGrounded is set, so
// it sends no figure off in mid-fall.
void SimpleAI::Load(engine::Fields& f) {
  aiState = f.Enum("aiState", aiState);
  aiBehavior = f.Enum("aiBehavior", aiBehavior);
  walkSpeed = f.Float("walkSpeed", walkSpeed);
  wanderRange = f.Int("wanderRange", wanderRange);
  UseAnimations = f.Bool("UseAnimations", UseAnimations);
  f.Ref("area", area);
  f.RefList("wayPoints", wayPoints);
}

void SimpleAI::OnEnable() {
  // The ids kept here are what OnDisable hands back, so a disabled figure stops reacting to day
  // and night.
  EventHandler& events = EventHandler::Of(GetWorld());
  onDay_ = events.onDay.Subscribe(Lifetime(), [this] { OnDay(); });
  onNight_ = events.onNight.Subscribe(Lifetime(), [this] { OnNight(); });
}

void SimpleAI::OnDisable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  events.onDay.Unsubscribe(onDay_);
  events.onNight.Unsubscribe(onNight_);
}

void SimpleAI::OnStart() { StartRoutine(StartUp()); }

engine::Routine SimpleAI::StartUp() {
  WanderCheck = engine::Random::Default().Range(8, 16);
  InvokeRepeating(1.0, static_cast<double>(WanderCheck), [this] { Wander(); });
  InvokeRepeating(1.0, 0.5, [this] { UpdateAnimations(); });
  if (!_agent.Get()) _agent = engine::HandleTo(Object().GetComponent<engine::NavAgent>());
  if (!_anim.Get()) _anim = engine::HandleTo(Object().GetComponent<PersonAnimator>());
  startPosition = Object().Position();
  if (engine::NavAgent* agent = _agent.Get()) agent->speed = walkSpeed;
  if (PersonAnimator* anim = _anim.Get()) {
    // The wait looks the handle up again on each frame, so an animator destroyed during the fall
    // ends the loop and is not called through an old pointer.
    anim->Play("Fall");
    while (_anim.Get() && !_anim.Get()->FallFinished()) co_await engine::NextFrame();
    isGrounded = true;
  } else {
    UseAnimations = false;
  }
  const DayNightCycle* cycle = GetWorld().FindFirst<DayNightCycle>();
  // The subscriptions act only when an event fires, so the phase already running is applied by
  // hand. This replaces the aiState read by Load, and a world without a DayNightCycle counts as
  // day.
  if (!cycle || cycle->isDay) OnDay();
  else OnNight();
}

void SimpleAI::OnDay() {
  const bool works = aiBehavior == AIBehavior::DayWorking;
  aiState = works ? AIState::Work : AIState::Idle;
  IsAlert = works;
  Wander();
}

void SimpleAI::OnNight() {
  aiState = aiBehavior == AIBehavior::NightWorking ? AIState::Work : AIState::Sleep;
  IsAlert = true;
  // Called at once rather than left to the timer: a figure that has just gone to sleep drops its
  // path here and does not walk on until the next tick.
  Wander();
}

void SimpleAI::Wander() {
  if (!isGrounded) return;
  engine::Random& random = engine::Random::Default();
  // The range is made a float before halving, so odd values keep their half: 12 gives 8 metres
  // either way on x and z, 7 gives 5.5.
  const float reach = static_cast<float>(wanderRange) / 2.0f + 2.0f;
  destination = startPosition + glm::vec3(random.Range(-reach, reach), 0.0f, random.Range(-reach, reach));
  engine::NavAgent* agent = _agent.Get();
  if (!agent) return;
  if (Stands()) {
    agent->ResetPath();
    return;
  }
  engine::NavWorld* nav = engine::NavWorld::Find(GetWorld());
  glm::vec3 onGrid;
  // The sample tests the figure's own position, not the destination; onGrid only receives the
  // result and is not used further.
  if (nav && nav->SamplePosition(Object().Position(), 1.5f, onGrid)) agent->SetDestination(destination);
}

void SimpleAI::UpdateAnimations() {
  if (!UseAnimations) return;
  PersonAnimator* anim = _anim.Get();
  const engine::NavAgent* agent = _agent.Get();
  if (!anim) return;
  const bool moving = agent && agent->CurrentSpeed() > 0.0f;
  int state = 1;
  // Sleep is tested before movement, so a figure still slowing down already shows as asleep.
  if (aiState == AIState::Sleep) state = 3;
  else if (moving && !Stands()) state = 2;
  anim->SetInteger("State", state);
}

void SimpleAI::InitAI(BotArea* botArea) {
  area = engine::HandleTo(botArea);
  IsWayPoints = wayPoints.size() > 1;
  if (!_agent.Get()) _agent = engine::HandleTo(Object().GetComponent<engine::NavAgent>());
  IsAlert = aiState == AIState::Work;
}

void SimpleAI::UpdateAI() {
  if (IsAlert) Wander();
}

void SimpleAI::FindRandomPoint(glm::vec3 boundsMin, glm::vec3 boundsMax) {
  // Two or more way points rule out random points, the same limit InitAI uses for IsWayPoints.
  if (wayPoints.size() >= 2) return;
  engine::Random& random = engine::Random::Default();
  const glm::vec3 point{random.Range(boundsMin.x, boundsMax.x), random.Range(boundsMin.y, boundsMax.y),
                        random.Range(boundsMin.z, boundsMax.z)};
  if (engine::NavAgent* agent = _agent.Get()) agent->SetDestination(point);
}

}  // namespace game
