// fish.cpp - wandering, avoiding and swimming level.
#include "game/world/fish/fish.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/core/ray.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"

namespace game {

namespace {

constexpr double kAnimatorDelay = 2.5;  // seconds before the swim clip starts
constexpr float kWanderTurn = 0.5f;     // slerp factor per second toward a wander goal
constexpr float kSlowestTurn = 0.01f;   // fraction of the turn rate a far wall still gives
constexpr float kGatherPeriod = 0.5f;   // seconds between gatherings of the nearby colliders
// Metres beyond the probe's length that a gathering looks: more than a fish swims between two
// gatherings even at a high frame rate (0.6 m/s at 60 frames, moving by the fixed step).
constexpr float kGatherMargin = 3.0f;

// A hash of a lattice point, for the noise's gradients.
uint32_t Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x85ebca6bu;
  h ^= h >> 16;
  return h;
}

float Gradient(int x, int y, float dx, float dy) {
  // Eight directions are enough for a swimmer's pace and keep the sum cheap.
  static constexpr float kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                              {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                              {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
  const float* g = kDirections[Hash(x, y) & 7u];
  return g[0] * dx + g[1] * dy;
}

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The rotation whose forward (+z) is `direction`, with the world's up; `fallback` for a
// direction with no length.
glm::quat LookRotation(glm::vec3 direction, const glm::quat& fallback) {
  if (glm::dot(direction, direction) < 1e-10f) return fallback;
  direction = glm::normalize(direction);
  const glm::vec3 up = std::abs(direction.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return glm::quatLookAtLH(direction, up);
}

}  // namespace

float SmoothNoise(float x, float y) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  const float a = std::lerp(Gradient(ix, iy, dx, dy), Gradient(ix + 1, iy, dx - 1.0f, dy), u);
  const float b = std::lerp(Gradient(ix, iy + 1, dx, dy - 1.0f), Gradient(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f), u);
  // The sum lies within about -0.71..0.71; spread it over 0..1.
  return std::clamp(std::lerp(a, b, v) * 0.7071f + 0.5f, 0.0f, 1.0f);
}

void Fish::Load(engine::Fields& f) {
  f.Ref("tankCenterGoal", tankCenterGoal);
  f.Ref("tankCenterCollider", tankCenterCollider);
  obstacleSensingDistance = f.Float("obstacleSensingDistance", obstacleSensingDistance);
  swimSpeedMin = f.Float("swimSpeedMin", swimSpeedMin);
  swimSpeedMax = f.Float("swimSpeedMax", swimSpeedMax);
  maxTurnRateY = f.Float("maxTurnRateY", maxTurnRateY);
  maxWanderAngle = f.Float("maxWanderAngle", maxWanderAngle);
  wanderPeriodDuration = f.Float("wanderPeriodDuration", wanderPeriodDuration);
  wanderProbability = f.Float("wanderProbability", wanderProbability);
  f.Ref("_anim", _anim);
  if (obstacleSensingDistance <= 0.0f) {
    engine::Log::Error(fmt::format("Fish: obstacleSensingDistance {} is not above 0, using 0.8", obstacleSensingDistance));
    obstacleSensingDistance = 0.8f;
  }
}

void Fish::OnCreate() {
  if (!tankCenterGoal)
    engine::Log::Error(fmt::format("[{}] The tankCenterGoal parameter is required but is null.", Object().Name()));
  randomOffset = engine::Random::Default().Value01();
  // Its own heading, not an empty rotation: a slerp toward all zeros is not a rotation.
  goalLookRotation = Object().Rotation();
  if (!_anim) _anim = engine::HandleTo(Object().GetComponentInChildren<engine::Animator>(true));
  Invoke(kAnimatorDelay, [this] { DisableAnimator(); });
}

void Fish::DisableAnimator() {
  if (engine::Animator* anim = _anim.Get()) anim->Play("Move");
}

bool Fish::InsideTank(const glm::vec3& point) const {
  const engine::BoxCollider* box = tankCenterCollider.Get();
  if (!box) return false;
  const engine::OrientedBox world = box->WorldBox();
  const glm::vec3 offset = point - world.center;
  for (int axis = 0; axis < 3; ++axis)
    if (std::abs(glm::dot(offset, world.axes[axis])) >= world.halfSize[axis]) return false;
  return true;
}

void Fish::OnFrame() {
  const engine::Clock& clock = GetWorld().GetClock();
  const float now = static_cast<float>(clock.Time());
  const float dt = clock.DeltaTime();
  const bool inside = InsideTank(Object().Position());
  Wander(now, dt, inside);
  AvoidObstacles(dt, inside);
  Move();
}

void Fish::Wander(float now, float dt, bool inside) {
  const float n = SmoothNoise(now * 0.5f + randomOffset, randomOffset);
  swimSpeed = swimSpeedMin + (swimSpeedMax - swimSpeedMin) * std::min(n * n, 1.0f);
  if (obstacleDetected || !inside) return;
  engine::SceneObject& self = Object();
  if (now > wanderPeriodStartTime + wanderPeriodDuration) {
    wanderPeriodStartTime = now;
    engine::Random& random = engine::Random::Default();
    if (random.Value01() < wanderProbability) {
      const float angle = random.Range(-maxWanderAngle, maxWanderAngle);
      goalLookRotation = self.Rotation() * glm::angleAxis(glm::radians(angle), glm::vec3(0, 1, 0));
    }
  }
  self.SetRotation(glm::slerp(self.Rotation(), goalLookRotation, std::clamp(dt * kWanderTurn, 0.0f, 1.0f)));
}

void Fish::AvoidObstacles(float dt, bool inside) {
  engine::SceneObject& self = Object();
  const glm::vec3 position = self.Position();
  const glm::vec3 forward = self.Forward();
  const std::optional<engine::RaycastHit> hit = Probe(position, forward);
  obstacleDetected = hit.has_value();
  if (!hit && inside) return;
  float distance = 0.0f;
  if (hit) {
    // Off the wall along the heading reflected on it, as far on as the wall was near.
    hitPoint = hit->point;
    distance = hit->distance;
    const glm::vec3 reflected = forward - 2.0f * glm::dot(forward, hit->normal) * hit->normal;
    goalPoint = hit->point + reflected * std::max(distance, 1.0f);
  } else {
    // Out of the water box with nothing ahead: home, a step past the tank centre.
    hitPoint = glm::vec3(0.0f);
    const engine::SceneObject* centre = tankCenterGoal.Get();
    goalPoint = (centre ? centre->Position() : position + forward) + forward;
  }
  glm::vec3 toGoal = goalPoint - position;
  toGoal.y = 0.0f;  // fish swim level: only the heading turns
  goalLookRotation = LookRotation(toGoal, self.Rotation());
  const float closeness = 1.0f - distance / obstacleSensingDistance;
  const float turnRate = maxTurnRateY * std::max(closeness * closeness * closeness * closeness, kSlowestTurn);
  self.SetRotation(glm::slerp(self.Rotation(), goalLookRotation, std::clamp(turnRate * dt, 0.0f, 1.0f)));
}

void Fish::GatherNearby(const glm::vec3& around) {
  nearby_.clear();
  const float reach = obstacleSensingDistance + kGatherMargin;
  const auto& colliders = engine::Physics::Of(GetWorld()).Colliders();
  // Room for all of them at once: grown a little at a time, the list would still allocate
  // now and then, long after start, whenever a fish first swims where more of them lie.
  nearby_.reserve(colliders.size());
  for (engine::Collider* collider : colliders) {
    if (collider->isTrigger) continue;  // water and pick volumes do not turn a fish
    bool near = true;  // ground planes stretch everywhere
    if (collider->GetShape() == engine::Collider::Shape::Box) {
      const engine::OrientedBox box = static_cast<const engine::BoxCollider*>(collider)->WorldBox();
      near = glm::distance(box.center, around) <= glm::length(box.halfSize) + reach;
    } else if (collider->GetShape() == engine::Collider::Shape::Sphere) {
      const engine::WorldSphere sphere = static_cast<const engine::SphereCollider*>(collider)->WorldShape();
      near = glm::distance(sphere.center, around) <= sphere.radius + reach;
    }
    if (near) nearby_.push_back(collider->HandleAs<engine::Collider>());
  }
}

std::optional<engine::RaycastHit> Fish::Probe(const glm::vec3& from, const glm::vec3& forward) {
  const float now = static_cast<float>(GetWorld().GetClock().Time());
  if (now >= nextGathering_) {
    // Spread over the school, so the fish do not all gather in one frame.
    nextGathering_ = now + kGatherPeriod * (nextGathering_ < 0.0f ? randomOffset : 1.0f);
    GatherNearby(from);
  }
  const engine::Ray ray{from, forward};
  std::optional<engine::RaycastHit> best;
  for (const engine::Handle<engine::Collider>& handle : nearby_) {
    const engine::Collider* collider = handle.Get();
    if (!collider || !collider->IsActiveAndEnabled()) continue;
    if (auto hit = collider->Raycast(ray, best ? best->distance : obstacleSensingDistance)) best = hit;
  }
  return best;
}

void Fish::Move() {
  engine::SceneObject& self = Object();
  const glm::vec3 step = self.Forward() * (swimSpeed * kFixedStep);
  self.SetPosition(self.Position() + glm::vec3(step.x, 0.0f, step.z));
}

}  // namespace game
