// fish.h - a fish that swims level inside a water box and steers away from what it meets.
//
//   { "type": "Fish", "tankCenterGoal": "lake_centre", "tankCenterCollider": "lake_water",
//     "swimSpeedMin": 0.2, "swimSpeedMax": 0.6, "_anim": "fish1" }
//
// Each frame: its speed follows smooth noise (a school keeps apart by `randomOffset`); while
// it is inside the box it now and then picks a new heading up to `maxWanderAngle` to either
// side; a forward probe of `obstacleSensingDistance` turns it off a wall by the reflected
// heading, harder the closer the wall; out of the box it turns back toward the tank centre
// at the full turn rate. It then moves along its heading by `swimSpeed` per physics step,
// its height kept.
//
// The goal heading starts as the fish's own, so it holds its course until the first goal is
// chosen. The water box should be a trigger collider: the probe passes through triggers, so
// a fish outside its water is not turned away from it by the water itself.
//
// The probe only tests the colliders near the fish: twice a second it gathers those that
// come within reach of where it can swim before the next gathering (a location holds hundreds
// of colliders, and a school would otherwise test every one of them with every fish, every
// frame). A collider that appears in between is seen at the next gathering.
//
// Without a tank centre the fish logs "[<name>] The tankCenterGoal parameter is required but
// is null." and, having no home, only wanders and avoids; without a box it counts as
// always outside and heads home.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class Animator;
class BoxCollider;
class Collider;
class SceneObject;
struct RaycastHit;
}  // namespace engine

namespace game {

class Fish : public engine::Component {
 public:
  // The physics step a fish moves by each frame, whatever the frame's length.
  static constexpr float kFixedStep = 0.02f;

  engine::Handle<engine::SceneObject> tankCenterGoal;       // required: the middle of the water
  engine::Handle<engine::BoxCollider> tankCenterCollider;   // the volume it must stay in
  float obstacleSensingDistance = 0.8f;
  float swimSpeedMin = 0.2f;
  float swimSpeedMax = 0.6f;
  float maxTurnRateY = 5.0f;         // turn rate when avoiding (slerp factor per second)
  float maxWanderAngle = 45.0f;      // degrees
  float wanderPeriodDuration = 0.8f; // seconds
  float wanderProbability = 0.15f;
  engine::Handle<engine::Animator> _anim;

  float swimSpeed = 0.0f;
  bool obstacleDetected = false;     // last frame's probe hit something
  float wanderPeriodStartTime = 0.0f;
  glm::quat goalLookRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float randomOffset = 0.0f;         // 0..1, this fish's place in the noise
  glm::vec3 hitPoint{0.0f};
  glm::vec3 goalPoint{0.0f};

  // Whether the point lies strictly inside the water box (false without a box).
  bool InsideTank(const glm::vec3& point) const;
  // Plays "Move" (the swim clip); run once 2.5 seconds after creation.
  void DisableAnimator();

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Wander(float now, float dt, bool inside);
  void AvoidObstacles(float dt, bool inside);
  void Move();
  // The probe's nearest hit among the gathered colliders.
  std::optional<engine::RaycastHit> Probe(const glm::vec3& from, const glm::vec3& forward);
  void GatherNearby(const glm::vec3& around);

  std::vector<engine::Handle<engine::Collider>> nearby_;  // reused: no allocation once grown
  float nextGathering_ = -1.0f;  // game time of the next GatherNearby
};

// Smooth two-dimensional gradient noise in 0..1 (about 0.5 on average), the same on every
// platform.
float SmoothNoise(float x, float y);

}  // namespace game
