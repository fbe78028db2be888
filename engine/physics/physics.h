// physics.h - ray casts and trigger contacts over the live colliders of one World.
//
//   engine::Physics& physics = engine::Physics::Of(world);   // made on first use
//   if (auto hit = physics.Raycast(ray, 500.0f, engine::LayerBit(kPickableLayer)))
//     Select(hit->object);
//
// This is not a rigid-body simulation: nothing moves by itself. It answers "what does this
// ray hit" and "which colliders overlap a trigger", which is all the game asks for.
//
// Trigger contacts are checked once a frame (in the World's AfterFrame stage, after routines
// and before OnLateFrame). A pair counts when at least one of the two is a trigger. On a new
// overlap, then on its end, every live component of both objects that implements
// TriggerListener is told (first the trigger's object, then the other), then the colliders'
// onTriggerEnter / onTriggerExit signals are raised. When a collider stops being live while it
// touches others, its partners get their exit at once (the leaving collider is still valid
// during that call); the leaving collider's own object is not told.
//
// Layers: a collider's layer is its object's layer (0..31). A layer mask has bit (1 << layer)
// set for each layer it takes; objects on layers outside 0..31 match no mask but kAllLayers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/object/world.h"
#include "engine/physics/collider.h"

namespace engine {

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? (LayerMask{1} << layer) : LayerMask{0};
}
constexpr bool InLayerMask(int layer, LayerMask mask) {
  return mask == kAllLayers || (LayerBit(layer) & mask) != 0;
}

// Implemented by components that want to hear about trigger contacts of colliders on their
// own object.
class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider& /*mine*/, Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*mine*/, Collider& /*other*/) {}
};

enum class TriggerHits { Include, Ignore };

class Physics {
 public:
  explicit Physics(World& world);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The world's Physics service, made (and set as a service) when it has none.
  static Physics& Of(World& world);

  // The nearest hit within maxDistance on the layers of the mask; empty when the ray hits
  // nothing (or its direction is zero).
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = 1e6f,
                                    LayerMask layerMask = kAllLayers,
                                    TriggerHits triggers = TriggerHits::Include) const;
  // Every hit, nearest first. `out` is cleared first; keep one around to avoid allocating.
  void RaycastAll(const Ray& ray, float maxDistance, LayerMask layerMask,
                  std::vector<RaycastHit>& out, TriggerHits triggers = TriggerHits::Include) const;
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e6f,
                                     LayerMask layerMask = kAllLayers,
                                     TriggerHits triggers = TriggerHits::Include) const;

  // Runs the trigger check now (the World does this once a frame by itself).
  void CheckTriggers();

  size_t ColliderCount() const { return colliders_.size(); }
  // The live colliders in the order they came alive (a collider that comes back goes last).
  const std::vector<Collider*>& Colliders() const { return colliders_; }
  size_t ContactCount() const { return contacts_.size(); }
  // Whether the two colliders are in contact since the last check.
  bool InContact(const Collider& a, const Collider& b) const;

 private:
  friend class Collider;
  struct Contact {
    Collider* trigger;  // a trigger (when both are, the one registered first)
    Collider* other;
    bool seen;          // overlapping in the current check
  };
  struct PendingEvent {
    bool enter;
    Handle<Collider> trigger;
    Handle<Collider> other;
  };

  void Register(Collider* collider);
  void Unregister(Collider* collider);
  static void Tell(bool enter, Collider& mine, Collider& other);
  static bool Usable(const Collider* collider, LayerMask mask, TriggerHits triggers);

  World& world_;
  FrameHookId hook_ = 0;
  uint64_t lastSerial_ = 0;
  std::vector<Collider*> colliders_;   // registration order
  std::vector<Contact> contacts_;
  std::vector<PendingEvent> events_;   // scratch for one check, keeps its capacity
};

}  // namespace engine
