// vehicle_ai.h - a boat or a cart that drives a closed loop of waypoints.
//
//   { "type": "VehicleAI", "_waypoints": ["wp0", "wp1", "wp2"], "_movementSpeed": 2,
//     "_turnSpeed": 1, "_distanceChangeWaypoint": 1.5 }
//
// Each frame it turns toward the current waypoint (slerp by frame time x `_turnSpeed`) and
// moves straight toward it by `_movementSpeed` per second without overshooting. Once within
// `_distanceChangeWaypoint` of it on both x and z (height is not looked at) it takes the
// next one, wrapping to the first, so it cuts its corners.
//
// A vehicle with no waypoints (or only destroyed ones) logs once and stays where it is; an
// authored start index outside the list starts at the first waypoint, with a log line.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class VehicleAI : public engine::Component {
 public:
  std::vector<engine::Handle<engine::SceneObject>> _waypoints;  // the loop
  float _movementSpeed = 1.0f;            // metres per second
  float _turnSpeed = 1.0f;                // slerp factor per second
  float _distanceChangeWaypoint = 10.0f;  // x and z distance that counts as reached
  int waypoint_list_position = 0;         // index of the current waypoint
  glm::vec3 _currentWaypoint{0.0f};

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  // The current waypoint's position; false (logged once) when there is none to drive to.
  bool ReadWaypoint();
  void Turn(const glm::vec3& toward, float dt);

  bool reportedEmpty_ = false;
};

}  // namespace game
