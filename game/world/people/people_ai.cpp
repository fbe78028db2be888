// people_ai.cpp - goals by day and night, wander turns, and the motion they trigger.
#include "game/world/people/people_ai.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/time/clock.h"
#include "game/core/event_handler.h"
#include "game/world/day_night_cycle.h"
#include "game/world/people/bot_area.h"
#include "game/world/people/interactive_zone.h"
#include "game/world/people/person_animator.h"

namespace game {

namespace {

// How far off the grid a person may stand and still plan (it was put down by hand).
constexpr float kOnGridDistance = 1.5f;

// Drives a person in three linked steps. The day and night handlers choose aiState, Wander turns
// that goal into a destination and records it in targetPosition, and UpdateAnimations compares the
// person's place with targetPosition to choose the motion. FallIn gates all of it: Wander does
// nothing until isGrounded is set, and both repeating timers start only after the fall.
// _isOnTarget ties the steps to the day, because it holds a zone point until the next OnDay or
// OnNight clears it.
float GroundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void PeopleAI::Load(engine::Fields& f) {
  aiState = f.Enum("aiState", aiState);
  aiBehavior = f.Enum("aiBehavior", aiBehavior);
  _walkSpeed = f.Int("_walkSpeed", _walkSpeed);
  _useAnimations = f.Bool("_useAnimations", _useAnimations);
  f.Ref("area", area);
  f.Ref("workZone", workZone);
  f.Ref("homeZone", homeZone);
  f.RefList("wayPoints", wayPoints);
}

// ---- lifecycle ----------------------------------------------------------------------------

void PeopleAI::OnStart() {
  // The first time it is live, not at creation: a person of a stage not yet shown starts the
  // day it appears.
  StartRoutine(StartUp());
}

engine::Routine PeopleAI::StartUp() {
  // FallIn uses this as the wander period and Wander as the lock time of a zone point. A timer
  // that is already running keeps the period it was created with.
  _wanderCheck = engine::Random::Default().Range(15, 30);
  if (!_agent.Get()) _agent = engine::HandleTo(Object().GetComponent<engine::NavAgent>());
  if (!_anim.Get()) _anim = engine::HandleTo(Object().GetComponent<PersonAnimator>());
  _startPosition = Object().Position();
  // With the target at its own feet the person counts as arrived until Wander sends it off. Left
  // at the origin, the target would start the walk motion in a person who stands still.
  targetPosition = _startPosition;
  if (engine::NavAgent* agent = _agent.Get()) agent->speed = static_cast<float>(_walkSpeed);
  // The goal set after this delay may come while the person is still falling. Wander then returns
  // at once, but aiState stays, and the wander timer acts on it after the landing.
  co_await engine::Seconds(kStartDelay);
  if (IsDay()) OnDay();
  else OnNight();
}

void PeopleAI::OnEnable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  onDay_ = events.onDay.Subscribe(Lifetime(), [this] { OnDay(); });
  onNight_ = events.onNight.Subscribe(Lifetime(), [this] { OnNight(); });
  fallIn_ = StartRoutine(FallIn());
}

engine::Routine PeopleAI::FallIn() {
  if (!_anim.Get()) _anim = engine::HandleTo(Object().GetComponent<PersonAnimator>());
  isGrounded = false;
  _lastAIState = AIState::Idle;
  _isRotating = false;
  // A turn cut off by disabling would otherwise go on from its old start rotation, since OnDisable
  // leaves turnTime_ alone.
  turnTime_ = -1.0f;
  if (PersonAnimator* anim = _anim.Get()) {
    anim->Play("Fall");
    while (_anim.Get() && !_anim.Get()->FallFinished()) co_await engine::NextFrame();
    isGrounded = true;
  } else {
    // isGrounded stays false on this path, so both timers below still run but Wander and
    // UpdateAnimations return at once.
    _useAnimations = false;  // without motion it stays where it stood
  }
  // Replaced, not added to: the timers of an earlier enabling were cancelled on disable.
  CancelInvoke(wanderTimer_);
  CancelInvoke(animationsTimer_);
  // The lower bound keeps the period positive if _wanderCheck is 0 or negative.
  wanderTimer_ = InvokeRepeating(1.0, static_cast<double>(std::max(1, _wanderCheck)), [this] { Wander(); });
  animationsTimer_ = InvokeRepeating(1.0, kAnimationsEvery, [this] { UpdateAnimations(); });
}

void PeopleAI::OnDisable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  events.onDay.Unsubscribe(onDay_);
  events.onNight.Unsubscribe(onNight_);
  StopRoutine(fallIn_);
  CancelInvoke(wanderTimer_);
  CancelInvoke(animationsTimer_);
  wanderTimer_ = 0;
  animationsTimer_ = 0;
  if (engine::NavAgent* agent = _agent.Get()) agent->ResetPath();
}

bool PeopleAI::IsDay() {
  const DayNightCycle* cycle = GetWorld().FindFirst<DayNightCycle>();
  // A world without a day cycle counts as day, so StartUp still gives its people a goal.
  return !cycle || cycle->isDay;
}

// ---- day and night ------------------------------------------------------------------------

bool PeopleAI::Active(const InteractiveZone* zone) { return zone && zone->Object().ActiveInHierarchy(); }
bool PeopleAI::Live(const InteractiveZone* zone) { return zone && zone->IsActiveAndEnabled(); }

void PeopleAI::OnDay() {
  AIState goal;
  if (Active(workZone.Get())) {
    goal = aiBehavior == AIBehavior::NightWorking && Live(homeZone.Get()) ? AIState::Sleep : AIState::Work;
    IsAlert = true;
  } else if (aiBehavior == AIBehavior::Lazy && Live(homeZone.Get())) {
    goal = AIState::Sleep;
    IsAlert = true;
  } else {
    goal = AIState::Idle;
    IsAlert = false;
  }
  aiState = goal;
  // Left set, this would make Wander return early, and the person would keep the spot of the
  // previous half of the day.
  _isOnTarget = false;
  Wander();
}

void PeopleAI::OnNight() {
  // Lazy shares the DayWorking branch here, so only NightWorking looks at the work place. A null
  // zone fails Live and ends in Idle.
  const InteractiveZone* zone = aiBehavior == AIBehavior::NightWorking ? workZone.Get() : homeZone.Get();
  const AIState atZone = aiBehavior == AIBehavior::NightWorking ? AIState::Work : AIState::Sleep;
  IsAlert = Live(zone);
  aiState = IsAlert ? atZone : AIState::Idle;
  _isOnTarget = false;
  Wander();
}

// ---- wandering ----------------------------------------------------------------------------

bool PeopleAI::PathValid() {
  engine::NavAgent* agent = _agent.Get();
  engine::NavWorld* nav = engine::NavWorld::Find(GetWorld());
  if (!agent || !nav || !nav->Configured()) return false;
  glm::vec3 onGrid;
  // Only the yes or no matters; the sampled point is dropped, because the agent plans from where
  // the person stands.
  return nav->SamplePosition(Object().Position(), kOnGridDistance, onGrid);
}

void PeopleAI::SendTo(glm::vec3 destination) {
  if (engine::NavAgent* agent = _agent.Get()) agent->SetDestination(destination);
}

void PeopleAI::Wander() {
  if (!isGrounded) return;
  BotArea* wanderArea = area.Get();
  // The point is drawn before the goal is looked at, so a missing area is reported for workers and
  // sleepers too, although only Idle walks to it.
  engine::SceneObject* point = wanderArea ? wanderArea->GetPathPoint() : nullptr;
  if (!point && !areaWarned_) {
    areaWarned_ = true;
    engine::Log::Error(fmt::format("PeopleAI \"{}\": no area to wander in; it stands", Object().Name()));
  }
  if (point) _destination = point->Position();

  InteractiveZone* zone = nullptr;
  switch (aiState) {
    case AIState::Idle: {
      if (!PathValid()) return;
      if (wayPoints.size() > 1) {
        IsWayPoints = true;
        // Negative indices become 0 and large ones wrap: with 3 waypoints, wayIndex 4 picks number
        // 1. The size check above keeps the divisor from being 0.
        const size_t index = static_cast<size_t>(std::max(0, wayIndex)) % wayPoints.size();
        if (engine::SceneObject* way = wayPoints[index].Get()) {
          targetPosition = way->Position();
          targetRotation = way->EulerAngles();
          SendTo(targetPosition);
        }
      } else if (point) {
        targetPosition = _destination;
        SendTo(_destination);
      }
      return;
    }
    case AIState::Work: zone = workZone.Get(); break;
    case AIState::Sleep: zone = homeZone.Get(); break;
    default: return;
  }
  if (!Live(zone) || _isOnTarget) return;
  engine::SceneObject* spot = zone->GetRandomPathPoint(static_cast<float>(_wanderCheck));
  // _isOnTarget is still false here, so the next wander turn asks the zone again.
  if (!spot) return;  // every point taken: it stays where it is
  targetPosition = spot->Position();
  targetRotation = spot->EulerAngles();
  SendTo(targetPosition);
  // Set on departure, not on arrival. Later wander turns stop at the check above instead of
  // locking a second point while the person is still under way.
  _isOnTarget = true;
}

// ---- motion -------------------------------------------------------------------------------

void PeopleAI::StartTurn() {
  // The start is stored once because OnFrame blends from it by elapsed time; blending from the
  // current rotation would bend the even turn into an easing one.
  turnFrom_ = Object().Rotation();
  turnTime_ = 0.0f;
}

void PeopleAI::OnFrame() {
  if (turnTime_ < 0.0f) return;
  turnTime_ += GetWorld().GetClock().DeltaTime();
  // The cap makes the last step land exactly on the heading however long the frame was: 0.25 s
  // into the turn gives 0.25, and 1.2 s gives 1.
  const float k = std::min(1.0f, turnTime_ / kTurnSeconds);
  // Upright: only the heading of the point counts.
  const glm::quat to(glm::radians(glm::vec3(0.0f, targetRotation.y, 0.0f)));
  Object().SetRotation(glm::slerp(turnFrom_, to, k));
  if (k >= 1.0f) turnTime_ = -1.0f;
}

void PeopleAI::UpdateAnimations() {
  if (!_useAnimations) return;
  PersonAnimator* anim = _anim.Get();
  if (!anim) return;
  anim->ResetTrigger("Move");
  // On arrival _lastAIState is still Walk, so the turn starts one pass later, after the branch
  // below has replaced it. _isRotating then keeps it to one turn per stop. If the target proves to
  // be far away in this same pass, the walk branch cancels the turn before it has moved anything.
  if (_lastAIState != AIState::Walk && !_isRotating) {
    _isRotating = true;
    StartTurn();
  }
  // Height is left out: a target 0.3 away in x, 0.4 in z and 5 higher is 0.5 away and counts as
  // reached.
  if (GroundDistance(Object().Position(), targetPosition) <= kArrivedDistance) {
    const char* trigger = nullptr;
    switch (aiState) {
      case AIState::Idle: trigger = "Idle"; break;
      case AIState::Work: trigger = "Work"; break;
      case AIState::Emotion: trigger = "Emotion01"; break;
      case AIState::Sleep: trigger = "Relax"; break;
      default: return;
    }
    // Triggers once per change of goal. Repeating "Idle" on every pass would cut short the
    // emotions the animator plays by itself while idle.
    if (_lastAIState != aiState) {
      _lastAIState = aiState;
      anim->SetTrigger(trigger);
    }
    return;
  }
  for (const char* other : {"Idle", "Work", "Relax", "Emotion01", "Emotion02"}) anim->ResetTrigger(other);
  if (_lastAIState != AIState::Walk) {
    _lastAIState = AIState::Walk;
    anim->SetTrigger("Move");
    _isRotating = false;
    turnTime_ = -1.0f;  // the agent faces the way it walks
  }
}

// ---- for a controlling area ---------------------------------------------------------------

void PeopleAI::InitAI(BotArea* botArea) {
  area = engine::HandleTo(botArea);
  IsWayPoints = wayPoints.size() > 1;
  if (!_agent.Get()) _agent = engine::HandleTo(Object().GetComponent<engine::NavAgent>());
  IsAlert = aiState == AIState::Work;
}

void PeopleAI::UpdateAI() {
  if (IsAlert) Wander();
}

void PeopleAI::FindRandomPoint(glm::vec3 boundsMin, glm::vec3 boundsMax) {
  // Two or more waypoints outrank a random point, the same limit Wander uses to follow them.
  if (wayPoints.size() >= 2) return;
  engine::Random& random = engine::Random::Default();
  const glm::vec3 point{random.Range(boundsMin.x, boundsMax.x), random.Range(boundsMin.y, boundsMax.y),
                        random.Range(boundsMin.z, boundsMax.z)};
  SendTo(point);
}

}  // namespace game
