// vehicle_ai.cpp - driving the waypoint loop.
#include "game/world/vehicles/vehicle_ai.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace game {

// Drives a vehicle round its waypoints. OnCreate checks the start index and makes a first turn;
// after that each OnFrame reads the current waypoint, moves the index on when it is close enough,
// then turns and steps. ReadWaypoint refreshes _currentWaypoint from the live object, so a
// waypoint that moves is followed.
void VehicleAI::Load(engine::Fields& f) {
  f.RefList("_waypoints", _waypoints);
  _movementSpeed = f.Float("_movementSpeed", _movementSpeed);
  _turnSpeed = f.Float("_turnSpeed", _turnSpeed);
  _distanceChangeWaypoint = f.Float("_distanceChangeWaypoint", _distanceChangeWaypoint);
  waypoint_list_position = f.Int("waypoint_list_position", waypoint_list_position);
}

void VehicleAI::OnCreate() {
  const int count = static_cast<int>(_waypoints.size());
  // Checked before ReadWaypoint, whose clamp would hide the mistake: with 3 waypoints, index 7
  // would silently become 2, not 0.
  if (count > 0 && (waypoint_list_position < 0 || waypoint_list_position >= count)) {
    engine::Log::Error(fmt::format("VehicleAI \"{}\": start waypoint {} is not one of its {}, starting at 0",
                                   Object().Name(), waypoint_list_position, count));
    waypoint_list_position = 0;
  }
  if (!ReadWaypoint()) return;
  Turn(_currentWaypoint - Object().Position(), GetWorld().GetClock().DeltaTime());
}

bool VehicleAI::ReadWaypoint() {
  const int count = static_cast<int>(_waypoints.size());
  if (count > 0) {
    // The index is a public field, so it is brought back into range before each use.
    waypoint_list_position = std::clamp(waypoint_list_position, 0, count - 1);
    if (const engine::SceneObject* point = _waypoints[waypoint_list_position].Get()) {
      _currentWaypoint = point->Position();
      return true;
    }
  }
  // OnFrame comes here on each frame without a waypoint; the flag is not cleared, so the error is
  // logged once per vehicle.
  if (!reportedEmpty_) {
    reportedEmpty_ = true;
    engine::Log::Error(fmt::format("VehicleAI \"{}\": no waypoint to drive to, it stays where it is", Object().Name()));
  }
  return false;
}

void VehicleAI::Turn(const glm::vec3& toward, float dt) {
  if (glm::dot(toward, toward) < 1e-10f) return;  // on the point: no way to look
  glm::vec3 direction = glm::normalize(toward);
  // A look rotation needs an up vector that is not parallel to the direction, so a nearly vertical
  // one uses z instead.
  const glm::vec3 up = std::abs(direction.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::quat goal = glm::quatLookAtLH(direction, up);
  engine::SceneObject& self = Object();
  // At _turnSpeed 1 and a 0.05 s frame the turn covers 5% of the angle left. The clamp keeps a
  // long frame from swinging past the goal.
  self.SetRotation(glm::slerp(self.Rotation(), goal, std::clamp(dt * _turnSpeed, 0.0f, 1.0f)));
}

void VehicleAI::OnFrame() {
  if (!ReadWaypoint()) return;
  engine::SceneObject& self = Object();
  const float dt = GetWorld().GetClock().DeltaTime();
  const glm::vec3 position = self.Position();
  const glm::vec3 rel = _currentWaypoint - position;
  if (std::abs(rel.x) < _distanceChangeWaypoint && std::abs(rel.z) < _distanceChangeWaypoint) {
    ++waypoint_list_position;
    // With 3 waypoints, index 2 goes to 3 and wraps to 0.
    if (waypoint_list_position >= static_cast<int>(_waypoints.size())) waypoint_list_position = 0;
    if (!ReadWaypoint()) return;
  }
  Turn(rel, dt);
  // Straight on toward the waypoint, stopping on it rather than past it.
  const glm::vec3 left = _currentWaypoint - position;
  const float distance = glm::length(left);
  // A negative speed counts as 0, so the vehicle stands and does not back away.
  const float step = std::max(_movementSpeed, 0.0f) * dt;
  // At speed 2 and a 0.05 s frame the step is 0.1 m; with 5 m left, the vehicle moves by 0.02 of
  // the remaining vector.
  self.SetPosition(distance <= step || distance < 1e-6f ? _currentWaypoint : position + left * (step / distance));
}

}  // namespace game
