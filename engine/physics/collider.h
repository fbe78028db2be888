// collider.h - the shapes that ray casts and trigger contacts see.
//
//   auto* box = object->AddComponent<engine::BoxCollider>();
//   box->size = {2, 1, 2};                       // local units, scaled by the object
//   box->isTrigger = true;                       // reports contacts, still hit by ray casts
//   box->onTriggerEnter.Subscribe(owner, [](engine::Collider& other) { ... });
//
// Shapes follow their object's transform: a box turns and scales with it (an oriented box),
// a sphere's radius grows with the largest axis of the object's scale, a ground plane passes
// through the object's position (plus `height` along its up axis) and faces the object's up.
// Only live colliders (enabled, on an active object) take part; they join the world's Physics
// service when they come alive and leave it when they stop (see physics.h). The collider's
// layer is its object's layer (SceneObject::Layer).
//
// Scene-file fields: "isTrigger"; box "center", "size"; sphere "center", "radius"; ground
// "height".
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/plane.h"
#include "engine/core/ray.h"
#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace engine {

class Physics;

// Where a ray met a collider.
struct RaycastHit {
  SceneObject* object = nullptr;   // the collider's object; valid until the end of the frame
  class Collider* collider = nullptr;
  glm::vec3 point{0.0f};           // world space
  float distance = 0.0f;           // along the ray from its origin
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // of the surface, facing the ray's origin side
};

// A box in world space: centre, three unit axes and the half sizes along them.
struct OrientedBox {
  glm::vec3 center{0.0f};
  glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  glm::vec3 halfSize{0.5f};
};

struct WorldSphere {
  glm::vec3 center{0.0f};
  float radius = 0.5f;
};

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Ground };

  bool isTrigger = false;  // reports enter and exit contacts with other colliders

  // Raised on both colliders of a trigger contact, after the components of both objects that
  // implement TriggerListener were told. The argument is the other collider.
  Signal<Collider&> onTriggerEnter;
  Signal<Collider&> onTriggerExit;

  virtual Shape GetShape() const = 0;
  // The ray's first entry into the shape within maxDistance. A ray that starts inside a box or
  // sphere does not hit it (so a camera inside a trigger volume still picks what lies beyond).
  virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;

  // Whether the two shapes touch or overlap (two ground planes never do).
  static bool Overlap(const Collider& a, const Collider& b);

  void Load(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  uint64_t serial_ = 0;  // registration order inside the Physics service; 0 while not registered
};

class BoxCollider : public Collider {
 public:
  glm::vec3 center{0.0f};  // local space
  glm::vec3 size{1.0f};    // local space, full edge lengths

  Shape GetShape() const override { return Shape::Box; }
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  OrientedBox WorldBox() const;
  void Load(Fields& fields) override;
};

class SphereCollider : public Collider {
 public:
  glm::vec3 center{0.0f};  // local space
  float radius = 0.5f;     // local units, scaled by the largest axis of the object's scale

  Shape GetShape() const override { return Shape::Sphere; }
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  WorldSphere WorldShape() const;
  void Load(Fields& fields) override;
};

// An endless plane: the island's ground and the sea. Hit only from the side it faces.
class GroundCollider : public Collider {
 public:
  float height = 0.0f;  // offset along the object's up axis

  Shape GetShape() const override { return Shape::Ground; }
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  Plane WorldPlane() const;
  void Load(Fields& fields) override;
};

}  // namespace engine
