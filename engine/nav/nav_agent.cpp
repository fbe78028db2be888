/*
 * Walks an object along a list of corners planned by the World's NavWorld. SetDestination plans at
 * once or, when the planning budget is spent, leaves the request pending for OnFrame to take up.
 * PlanNow fills corners_, and Walk then uses them up by advancing next_ frame by frame. The
 * distance to go is the piece to the next corner plus beyondNext_, so corners_, next_ and
 * beyondNext_ must change together.
 */
#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {

constexpr float kArrived = 1e-3f;   // metres of path left that count as none
constexpr float kWarpReach = 2.0f;  // how far Warp looks for walkable ground

// Height is left out: (0, 0, 0) to (3, 5, 4) counts as 5, so slopes are measured by their ground
// plan.
float Across(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(b.x - a.x, b.z - a.z)); }

}  // namespace

void NavAgent::Load(Fields& fields) {
  speed = fields.Float("speed", speed);
  acceleration = fields.Float("acceleration", acceleration);
  angularSpeed = fields.Float("angularSpeed", angularSpeed);
  stoppingDistance = fields.Float("stoppingDistance", stoppingDistance);
  autoBraking = fields.Bool("autoBraking", autoBraking);
  updateRotation = fields.Bool("updateRotation", updateRotation);
}

void NavAgent::OnEnable() { corners_.reserve(32); }

void NavAgent::OnDisable() {
  // Coming back finds the agent standing: a path planned before may lead through anything now.
  ResetPath();
}

// ---- paths ---------------------------------------------------------------------------------

bool NavAgent::SetDestination(glm::vec3 destination) {
  destination_ = destination;
  NavWorld& nav = NavWorld::Of(GetWorld());
  // Asked before the budget, so a hopeless request fails at once and costs no planning share.
  if (!nav.Reachable(Object().Position(), destination)) {
    ++nav.pathFailures;
    ResetPath();
    return false;
  }
  if (nav.TakePlanBudget()) return PlanNow(nav);
  pending_ = true;
  return true;
}

// Leaves pace_ alone on success, so a walker that replans in mid-stride keeps its speed.
bool NavAgent::PlanNow(NavWorld& nav) {
  pending_ = false;
  if (nav.Plan(Object().Position(), destination_, corners_) != NavPathResult::Found) {
    ResetPath();
    return false;
  }
  next_ = 0;
  hasPath_ = true;
  planGeneration_ = nav.Grid().Generation();
  // Must come before RemainingDistance(), which adds beyondNext_. A goal already within the
  // stopping distance arrives right here, and the plan still counts as a success.
  UpdateRemaining();
  if (RemainingDistance() <= stoppingDistance + kArrived) Arrive();
  return true;
}

// destination_ and stopped_ survive: a Stop() stays in force for the next path.
void NavAgent::ResetPath() {
  pending_ = false;
  hasPath_ = false;
  corners_.clear();
  next_ = 0;
  beyondNext_ = 0.0f;
  pace_ = 0.0f;
  velocity_ = glm::vec3(0.0f);
}

void NavAgent::UpdateRemaining() {
  beyondNext_ = 0.0f;
  // With legs of 3 and 4 metres and next_ at 0 this gives 7; with next_ at 1 it gives 4.
  for (size_t i = next_ + 1; i < corners_.size(); ++i) beyondNext_ += Across(corners_[i - 1], corners_[i]);
}

float NavAgent::RemainingDistance() const {
  if (pending_) return std::numeric_limits<float>::infinity();
  if (!hasPath_ || next_ >= corners_.size()) return 0.0f;
  return Across(Object().Position(), corners_[next_]) + beyondNext_;
}

// With no path the remaining distance is 0, so this also holds for an agent that was never sent
// anywhere.
bool NavAgent::HasArrived() const {
  return !pending_ && RemainingDistance() <= stoppingDistance + kArrived;
}

// Unlike ResetPath, keeps corners_ and next_, so the finished path can still be read.
void NavAgent::Arrive() {
  hasPath_ = false;
  pace_ = 0.0f;
  velocity_ = glm::vec3(0.0f);
}

bool NavAgent::Warp(glm::vec3 position) {
  NavWorld& nav = NavWorld::Of(GetWorld());
  glm::vec3 spot;
  if (!nav.SamplePosition(position, kWarpReach, spot)) return false;
  // Dropped only once a spot is found: a failed Warp leaves the present walk going.
  ResetPath();
  Object().SetPosition(spot);
  return true;
}

// ---- walking -------------------------------------------------------------------------------

void NavAgent::OnFrame() {
  if (!pending_ && !hasPath_) return;
  NavWorld* nav = NavWorld::Find(GetWorld());
  if (!nav) return;
  // A re-bake may have put something across the path: plan again to the same place.
  const bool stale = hasPath_ && planGeneration_ != nav->Grid().Generation();
  // The budget is asked last, so only agents that need a plan draw on it. A stale agent that gets
  // none keeps to its old path and asks again next frame.
  if ((pending_ || stale) && nav->TakePlanBudget()) {
    if (!nav->Reachable(Object().Position(), destination_)) {
      ++nav->pathFailures;
      ResetPath();
      return;
    }
    if (!PlanNow(*nav)) return;
  }
  if (hasPath_) Walk(*nav, GetWorld().GetClock().DeltaTime());
}

void NavAgent::Walk(NavWorld& nav, float dt) {
  SceneObject& object = Object();
  glm::vec3 position = object.Position();
  const float left = std::max(0.0f, RemainingDistance() - stoppingDistance);

  float wanted = stopped_ ? 0.0f : std::max(0.0f, speed);
  // The highest speed that can still brake to nothing in the distance left. At 8 m/s² with 0.25 m
  // to go that is sqrt(4) = 2 m/s.
  if (autoBraking && acceleration > 0.0f) wanted = std::min(wanted, std::sqrt(2.0f * acceleration * left));
  if (acceleration > 0.0f) {
    const float change = acceleration * dt;
    pace_ = pace_ < wanted ? std::min(wanted, pace_ + change) : std::max(wanted, pace_ - change);
  } else {
    pace_ = wanted;
  }

  // Capped at the distance left, so a long frame cannot carry the walker past its stopping point.
  float travel = std::min(pace_ * dt, left);
  glm::vec3 heading(0.0f);
  // One frame may pass several corners: with 0.5 m to travel and a corner 0.2 m away, the other
  // 0.3 m goes into the next leg.
  while (travel > 0.0f && next_ < corners_.size()) {
    const glm::vec3 corner = corners_[next_];
    const glm::vec2 offset(corner.x - position.x, corner.z - position.z);
    const float distance = glm::length(offset);
    if (distance > 1e-6f) heading = glm::vec3(offset.x, 0.0f, offset.y) / distance;
    if (distance <= travel) {
      position.x = corner.x;
      position.z = corner.z;
      travel -= distance;
      // next_ stays on the last corner, so it remains a valid index for the code below.
      if (next_ + 1 >= corners_.size()) break;
      ++next_;
      // The leg now being entered is measured from the object's position instead, so it comes off
      // the sum.
      beyondNext_ -= Across(corners_[next_ - 1], corners_[next_]);
      beyondNext_ = std::max(0.0f, beyondNext_);
    } else {
      position.x += heading.x * travel;
      position.z += heading.z * travel;
      travel = 0.0f;
    }
  }
  // A corner reached exactly leaves the heading on the next leg, so the turn starts there.
  if (next_ < corners_.size()) {
    const glm::vec2 ahead(corners_[next_].x - position.x, corners_[next_].z - position.z);
    const float length = glm::length(ahead);
    if (length > 1e-6f) heading = glm::vec3(ahead.x, 0.0f, ahead.y) / length;
  }
  position.y = nav.Grid().GroundHeight(position);
  object.SetPosition(position);
  velocity_ = heading * pace_;
  if (updateRotation && pace_ > 0.0f) TurnTowards(heading, dt);
  if (RemainingDistance() <= stoppingDistance + kArrived) Arrive();
}

void NavAgent::TurnTowards(glm::vec3 direction, float dt) {
  // A zero direction has no angle; atan2 would give 0 and swing the object round to +z.
  if (glm::dot(direction, direction) < 1e-8f) return;
  SceneObject& object = Object();
  const glm::quat target = glm::angleAxis(std::atan2(direction.x, direction.z), glm::vec3(0, 1, 0));
  glm::quat current = object.Rotation();
  if (glm::dot(current, target) < 0.0f) current = -current;  // the short way round
  const float between = glm::angle(glm::inverse(current) * target);
  const float step = glm::radians(std::max(0.0f, angularSpeed)) * dt;
  if (between <= step || between < 1e-5f) {
    object.SetRotation(target);
    return;
  }
  // Turns at a steady rate: at 360 degrees a second and a 0.02 s frame the step is 7.2 degrees,
  // which is 0.08 of a 90 degree turn.
  object.SetRotation(glm::slerp(current, target, step / between));
}

}  // namespace engine
