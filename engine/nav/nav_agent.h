// nav_agent.h - walks its object over the World's walkable grid to a destination.
//
//   auto* agent = person->AddComponent<engine::NavAgent>();
//   agent->speed = 2.5f;
//   agent->stoppingDistance = 0.8f;            // stop this short of the goal (a workbench)
//   if (!agent->SetDestination(workbench)) Idle();   // no way there
//   ...
//   if (agent->HasArrived()) StartWork();
//
// The walk follows the planned corners exactly (the grid has already kept them clear of
// obstacles), with the pace eased by `acceleration` and, with autoBraking, slowed so it comes
// to rest at the stopping distance. The object's height follows the ground; its rotation
// turns towards the way it walks at `angularSpeed`.
//
// States a walker reads:
//   PathPending()        a destination was accepted but this frame's planning budget was
//                        spent; the search runs in a coming frame (the agent stands meanwhile)
//   HasPath()            following a path; false once arrived, stopped by ResetPath or Warp
//   RemainingDistance()  along the path to the destination; infinity while pending, 0 with
//                        no path
//   HasArrived()         not pending, and no further to go than the stopping distance
//   IsStopped()          Stop() was called: the agent brakes and stands, keeping its path,
//                        until Resume()
// When the grid is re-baked under a walking agent (an obstacle came or went), the agent plans
// again to the same destination; if that fails, it drops the path and stands.
//
// Scene-file fields: "speed", "acceleration", "angularSpeed", "stoppingDistance",
// "autoBraking", "updateRotation".
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"

namespace engine {

class NavWorld;

class NavAgent : public Component {
 public:
  float speed = 3.5f;            // metres per second at full pace
  float acceleration = 8.0f;     // metres per second squared, speeding up and braking alike
  float angularSpeed = 360.0f;   // degrees per second the object turns towards its heading
  float stoppingDistance = 0.0f; // metres short of the destination where it counts as there
  bool autoBraking = true;       // slow down before the end instead of stopping dead
  bool updateRotation = true;    // turn the object to face the way it walks

  // Plans a path from where the object stands. False (and no path) when the destination,
  // or the agent itself, is off the grid or not connected to it; the agent stands.
  bool SetDestination(glm::vec3 destination);
  glm::vec3 Destination() const { return destination_; }
  void ResetPath();

  bool PathPending() const { return pending_; }
  bool HasPath() const { return hasPath_; }
  float RemainingDistance() const;
  bool HasArrived() const;

  bool IsStopped() const { return stopped_; }
  void Stop() { stopped_ = true; }
  void Resume() { stopped_ = false; }

  // Moves the object to the nearest walkable point at once, without walking; drops the path.
  // False (the object stays) when nothing walkable lies near.
  bool Warp(glm::vec3 position);

  glm::vec3 Velocity() const { return velocity_; }
  float CurrentSpeed() const { return pace_; }
  // The path's corners: where it stood when it planned, the turns, the destination.
  const std::vector<glm::vec3>& Corners() const { return corners_; }
  size_t NextCorner() const { return next_; }

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  bool PlanNow(NavWorld& nav);
  void Walk(NavWorld& nav, float dt);
  void TurnTowards(glm::vec3 direction, float dt);
  void Arrive();
  void UpdateRemaining();

  glm::vec3 destination_{0.0f};
  std::vector<glm::vec3> corners_;
  size_t next_ = 0;               // index of the corner being walked to
  float beyondNext_ = 0.0f;       // path length from corners_[next_] to the end
  glm::vec3 velocity_{0.0f};
  float pace_ = 0.0f;             // current speed along the path
  uint64_t planGeneration_ = 0;   // the grid's generation when the path was planned
  bool pending_ = false;
  bool hasPath_ = false;
  bool stopped_ = false;
};

}  // namespace engine
