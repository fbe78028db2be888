/*
 * Places box, sphere and ground colliders in world space and answers two questions about them:
 * whether two shapes touch, and where a ray first enters one. The world shape is worked out again
 * from the object's transform on each call, so a moved object needs no update step here. Overlap
 * orders its pair and hands the world shapes to the small tests in the unnamed namespace, while
 * each Raycast works on its own shape. The distances and the sphere formula hold for a ray
 * direction of unit length.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

constexpr float kEpsilon = 1e-6f;

// ---- overlap tests -----------------------------------------------------------------------

bool SphereSphere(const WorldSphere& a, const WorldSphere& b) {
  const float reach = a.radius + b.radius;
  const glm::vec3 between = a.center - b.center;
  return glm::dot(between, between) <= reach * reach;
}

bool SphereBox(const WorldSphere& sphere, const OrientedBox& box) {
  const glm::vec3 offset = sphere.center - box.center;
  glm::vec3 closest = box.center;
  for (int i = 0; i < 3; ++i) {
    // Clamping the centre's offset on each box axis gives the box point nearest the sphere. With
    // half size 1 and offset 3 the point lies at 1, so the gap is 2 and a radius of 2 just
    // touches. The clamp needs half sizes that are not negative, which WorldBox ensures.
    const float along = std::clamp(glm::dot(offset, box.axes[i]), -box.halfSize[i], box.halfSize[i]);
    closest += box.axes[i] * along;
  }
  const glm::vec3 gap = sphere.center - closest;
  return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

// Half the box's extent when projected on the axis.
float ProjectedRadius(const OrientedBox& box, const glm::vec3& axis) {
  float r = 0.0f;
  // The absolute value makes the corner that reaches farthest along the axis count, whichever way
  // the box axes point. Half sizes 3, 1, 1 on the axis (0.6, 0.8, 0) give 1.8 + 0.8 = 2.6.
  for (int i = 0; i < 3; ++i) r += box.halfSize[i] * std::abs(glm::dot(box.axes[i], axis));
  return r;
}

// Separating axis test over the 15 candidate axes of two oriented boxes.
bool BoxBox(const OrientedBox& a, const OrientedBox& b) {
  const glm::vec3 between = b.center - a.center;
  auto separated = [&](const glm::vec3& axis) {
    const float length = glm::length(axis);
    if (length < kEpsilon) return false;  // parallel edges: covered by the face axes
    const glm::vec3 unit = axis / length;
    // The strict comparison lets boxes that only touch count as overlapping.
    return std::abs(glm::dot(between, unit)) > ProjectedRadius(a, unit) + ProjectedRadius(b, unit);
  };
  for (int i = 0; i < 3; ++i)
    if (separated(a.axes[i]) || separated(b.axes[i])) return false;
  // Two boxes can cross edge to edge with no face axis between them, so the nine edge pairs must
  // be tried before an overlap is reported.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(glm::cross(a.axes[i], b.axes[j]))) return false;
  return true;
}

bool SpherePlane(const WorldSphere& sphere, const Plane& plane) {
  // The distance is signed, so a sphere entirely behind the plane overlaps too: centre at -10 with
  // radius 1 passes. BoxPlane treats the ground as solid in the same way.
  return plane.SignedDistance(sphere.center) <= sphere.radius;
}

bool BoxPlane(const OrientedBox& box, const Plane& plane) {
  return plane.SignedDistance(box.center) <= ProjectedRadius(box, plane.normal);
}

}  // namespace

// ---- Collider ------------------------------------------------------------------------------

void Collider::OnEnable() { Physics::Of(GetWorld()).Register(this); }

void Collider::OnDisable() {
  // Without a Physics service in the world there is nothing to leave, hence the lookup that may
  // return null.
  if (Physics* physics = GetWorld().FindService<Physics>()) physics->Unregister(this);
}

void Collider::Load(Fields& fields) { isTrigger = fields.Bool("isTrigger", isTrigger); }

bool Collider::Overlap(const Collider& a, const Collider& b) {
  const Shape sa = a.GetShape();
  const Shape sb = b.GetShape();
  // Ground against box arrives as 2 and 0 and is swapped once; the second call has them in order,
  // so it cannot recurse again. Each case below then handles only its own shape and later ones.
  // The casts rely on GetShape matching the real class.
  if (sb < sa) return Overlap(b, a);  // order the pair: Box < Sphere < Ground
  switch (sa) {
    case Shape::Box: {
      const OrientedBox box = static_cast<const BoxCollider&>(a).WorldBox();
      if (sb == Shape::Box) return BoxBox(box, static_cast<const BoxCollider&>(b).WorldBox());
      if (sb == Shape::Sphere) return SphereBox(static_cast<const SphereCollider&>(b).WorldShape(), box);
      return BoxPlane(box, static_cast<const GroundCollider&>(b).WorldPlane());
    }
    case Shape::Sphere: {
      const WorldSphere sphere = static_cast<const SphereCollider&>(a).WorldShape();
      if (sb == Shape::Sphere)
        return SphereSphere(sphere, static_cast<const SphereCollider&>(b).WorldShape());
      return SpherePlane(sphere, static_cast<const GroundCollider&>(b).WorldPlane());
    }
    case Shape::Ground:
      return false;
  }
  return false;
}

// ---- BoxCollider ---------------------------------------------------------------------------

OrientedBox BoxCollider::WorldBox() const {
  const glm::mat4 toWorld = Object().LocalToWorld();
  OrientedBox box;
  box.center = glm::vec3(toWorld * glm::vec4(center, 1.0f));
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 column(toWorld[i]);
    const float scale = glm::length(column);
    // A column's length is the scale on that axis. For an axis scaled to nothing, the default unit
    // axis stays, which avoids a division by zero.
    if (scale > kEpsilon) box.axes[i] = column / scale;
    // Size 2 at scale 3 gives a half size of 3. A negative size counts as its positive value.
    box.halfSize[i] = std::abs(size[i]) * 0.5f * scale;
  }
  return box;
}

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
  const OrientedBox box = WorldBox();
  const glm::vec3 offset = ray.origin - box.center;
  float nearest = -INFINITY;
  float farthest = INFINITY;
  glm::vec3 normal(0.0f);
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const float start = glm::dot(box.axes[i], offset);     // origin along this axis
    const float along = glm::dot(box.axes[i], ray.direction);
    const float half = box.halfSize[i];
    if (std::abs(start) > half) inside = false;
    if (std::abs(along) < kEpsilon) {
      if (std::abs(start) > half) return std::nullopt;  // parallel and outside this slab
      continue;
    }
    float enter = (-half - start) / along;
    float leave = (half - start) / along;
    // A ray running against the axis meets the far face first in this arithmetic: start 5,
    // direction -1, half 1 gives 6 and 4, swapped to 4 and 6.
    if (enter > leave) std::swap(enter, leave);
    if (enter > nearest) {
      // The slab entered last is where the ray gets into the box, so its face supplies the normal,
      // turned against the ray.
      nearest = enter;
      normal = along > 0.0f ? -box.axes[i] : box.axes[i];
    }
    farthest = std::min(farthest, leave);
    // One slab was left before another was entered, so the ray passes beside the box.
    if (nearest > farthest) return std::nullopt;
  }
  // An origin exactly on a face counts as inside, even though its entry distance may be 0. A
  // negative entry means the box lies behind the ray.
  if (inside || nearest < 0.0f || nearest > maxDistance) return std::nullopt;
  RaycastHit hit;
  hit.object = &Object();
  hit.collider = const_cast<BoxCollider*>(this);
  hit.distance = nearest;
  hit.point = ray.origin + ray.direction * nearest;
  hit.normal = normal;
  return hit;
}

void BoxCollider::Load(Fields& fields) {
  Collider::Load(fields);
  center = fields.Vec3("center", center);
  size = fields.Vec3("size", size);
}

// ---- SphereCollider ------------------------------------------------------------------------

WorldSphere SphereCollider::WorldShape() const {
  const glm::mat4 toWorld = Object().LocalToWorld();
  WorldSphere sphere;
  sphere.center = glm::vec3(toWorld * glm::vec4(center, 1.0f));
  float scale = 0.0f;
  // The largest scale keeps the shape round: radius 0.5 under scale (1, 2, 3) becomes 1.5.
  for (int i = 0; i < 3; ++i) scale = std::max(scale, glm::length(glm::vec3(toWorld[i])));
  sphere.radius = std::abs(radius) * scale;
  return sphere;
}

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
  const WorldSphere sphere = WorldShape();
  const glm::vec3 offset = ray.origin - sphere.center;
  const float rest = glm::dot(offset, offset) - sphere.radius * sphere.radius;
  if (rest <= 0.0f) return std::nullopt;  // starts inside
  const float half = glm::dot(offset, ray.direction);
  const float discriminant = half * half - rest;
  if (discriminant < 0.0f) return std::nullopt;
  // The smaller root is the entry point. From 5 units away, heading for the centre of a sphere of
  // radius 1, rest is 24, half is -5 and the discriminant 1, so t is 4.
  const float t = -half - std::sqrt(discriminant);
  if (t < 0.0f || t > maxDistance) return std::nullopt;
  RaycastHit hit;
  hit.object = &Object();
  hit.collider = const_cast<SphereCollider*>(this);
  hit.distance = t;
  hit.point = ray.origin + ray.direction * t;
  // With a radius near zero the hit point and centre coincide, and normalizing their difference
  // would divide by zero.
  hit.normal = sphere.radius > kEpsilon ? glm::normalize(hit.point - sphere.center) : -ray.direction;
  return hit;
}

void SphereCollider::Load(Fields& fields) {
  Collider::Load(fields);
  center = fields.Vec3("center", center);
  radius = fields.Float("radius", radius);
}

// ---- GroundCollider ------------------------------------------------------------------------

Plane GroundCollider::WorldPlane() const {
  const SceneObject& object = Object();
  const glm::vec3 up = object.Up();
  const glm::vec3 through = object.Position() + up * height;
  // The offset is chosen so that the plane equation is zero at the point `through`.
  return Plane(up, -glm::dot(up, through));
}

std::optional<RaycastHit> GroundCollider::Raycast(const Ray& ray, float maxDistance) const {
  const Plane plane = WorldPlane();
  const float along = glm::dot(plane.normal, ray.direction);
  const float above = plane.SignedDistance(ray.origin);
  if (along > -kEpsilon || above < 0.0f) return std::nullopt;  // from below, or running parallel
  // The check above leaves `along` negative and `above` at least 0, so t cannot be negative: 10
  // above with along -0.5 gives 20.
  const float t = -above / along;
  if (t > maxDistance) return std::nullopt;
  RaycastHit hit;
  hit.object = &Object();
  hit.collider = const_cast<GroundCollider*>(this);
  hit.distance = t;
  hit.point = ray.origin + ray.direction * t;
  hit.normal = plane.normal;
  return hit;
}

void GroundCollider::Load(Fields& fields) {
  Collider::Load(fields);
  height = fields.Float("height", height);
}

}  // namespace engine
