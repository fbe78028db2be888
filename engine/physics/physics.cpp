/*
 * Register and Unregister keep a flat list of live colliders, and ray casts scan that list one by
 * one. A frame hook runs CheckTriggers, which tests triggers against the other colliders, updates
 * contacts_ and queues events_, then delivers them through Tell. Contacts hold raw pointers, so
 * Unregister has to purge them when a collider leaves, while queued events hold handles that can
 * be tested again after listeners have run. A nonzero serial_ marks a collider as registered.
 */
#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/object/scene_object.h"

namespace engine {

Physics::Physics(World& world) : world_(world) {
  // The hook captures this, so the destructor has to remove it before the object goes away.
  hook_ = world_.AddFrameHook(FrameStage::AfterFrame, [this] { CheckTriggers(); });
}

Physics::~Physics() {
  world_.RemoveFrameHook(hook_);
  // Colliders may outlive this service; a zero serial_ stops them from looking registered.
  for (Collider* collider : colliders_) collider->serial_ = 0;
}

Physics& Physics::Of(World& world) {
  if (Physics* physics = world.FindService<Physics>()) return *physics;
  return *world.SetService(std::make_unique<Physics>(world));
}

// ---- ray casts -----------------------------------------------------------------------------

bool Physics::Usable(const Collider* collider, LayerMask mask, TriggerHits triggers) {
  if (triggers == TriggerHits::Ignore && collider->isTrigger) return false;
  return InLayerMask(collider->Object().Layer(), mask);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, LayerMask layerMask,
                                           TriggerHits triggers) const {
  const float length = glm::length(ray.direction);
  // Written as negated comparisons so that NaN is refused too. Dividing by the length below makes
  // distances independent of it: direction (0, 0, 5) with maxDistance 10 reaches 10 units, not 50.
  if (!(length > 1e-9f) || !(maxDistance >= 0.0f)) return std::nullopt;
  const Ray unit{ray.origin, ray.direction / length};
  std::optional<RaycastHit> best;
  for (const Collider* collider : colliders_) {
    if (!Usable(collider, layerMask, triggers)) continue;
    // Each hit shortens the search: after one at 12, later colliders are asked only up to 12. That
    // is why best is replaced without comparing distances.
    const float reach = best ? best->distance : maxDistance;
    if (auto hit = collider->Raycast(unit, reach)) best = hit;
  }
  return best;
}

void Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask layerMask,
                         std::vector<RaycastHit>& out, TriggerHits triggers) const {
  out.clear();
  const float length = glm::length(ray.direction);
  if (!(length > 1e-9f) || !(maxDistance >= 0.0f)) return;
  const Ray unit{ray.origin, ray.direction / length};
  for (const Collider* collider : colliders_) {
    if (!Usable(collider, layerMask, triggers)) continue;
    if (auto hit = collider->Raycast(unit, maxDistance)) out.push_back(*hit);
  }
  // Stable, so hits at equal distances stay in registration order.
  std::stable_sort(out.begin(), out.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask layerMask,
                                            TriggerHits triggers) const {
  std::vector<RaycastHit> hits;
  RaycastAll(ray, maxDistance, layerMask, hits, triggers);
  return hits;
}

// ---- registration --------------------------------------------------------------------------

void Physics::Register(Collider* collider) {
  if (collider->serial_ != 0) return;
  // Incrementing first makes the first serial 1 and leaves 0 to mean unregistered.
  collider->serial_ = ++lastSerial_;
  colliders_.push_back(collider);
}

void Physics::Unregister(Collider* collider) {
  if (collider->serial_ == 0) return;
  // Cleared before any listener runs, so a nested Unregister of the same collider returns at once.
  collider->serial_ = 0;
  std::erase(colliders_, collider);
  // Partners hear of the end of each contact. A partner's listener may disable more
  // colliders, so the contact list is searched afresh after every call.
  for (;;) {
    auto it = std::find_if(contacts_.begin(), contacts_.end(), [collider](const Contact& c) {
      return c.trigger == collider || c.other == collider;
    });
    if (it == contacts_.end()) break;
    Collider* partner = it->trigger == collider ? it->other : it->trigger;
    // Erased before Tell, so InContact is already false for the listener and the pair cannot be
    // found again.
    contacts_.erase(it);
    if (partner->serial_ != 0) Tell(false, *partner, *collider);
  }
}

bool Physics::InContact(const Collider& a, const Collider& b) const {
  return std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
    return (c.trigger == &a && c.other == &b) || (c.trigger == &b && c.other == &a);
  });
}

// ---- trigger contacts ----------------------------------------------------------------------

void Physics::CheckTriggers() {
  for (Contact& contact : contacts_) contact.seen = false;
  events_.clear();

  const size_t count = colliders_.size();
  for (size_t i = 0; i < count; ++i) {
    Collider* trigger = colliders_[i];
    if (!trigger->isTrigger) continue;
    for (size_t j = 0; j < count; ++j) {
      Collider* other = colliders_[j];
      // With triggers at 1 and 3, the pair is taken at i=1, j=3 and skipped at i=3, j=1. A
      // non-trigger at a lower index is still tested, because its own outer pass is skipped.
      if (j == i || (other->isTrigger && j < i)) continue;  // a trigger pair is visited once
      if (&trigger->Object() == &other->Object()) continue;  // an object never touches itself
      if (!Collider::Overlap(*trigger, *other)) continue;
      // Both orders are matched because isTrigger can change between checks and swap the roles in
      // a stored pair.
      auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
        return (c.trigger == trigger && c.other == other) || (c.trigger == other && c.other == trigger);
      });
      if (it != contacts_.end()) {
        it->seen = true;
      } else {
        contacts_.push_back({trigger, other, true});
        events_.push_back({true, trigger->HandleAs<Collider>(), other->HandleAs<Collider>()});
      }
    }
  }
  for (const Contact& contact : contacts_)
    if (!contact.seen)
      events_.push_back({false, contact.trigger->HandleAs<Collider>(), contact.other->HandleAs<Collider>()});
  std::erase_if(contacts_, [](const Contact& c) { return !c.seen; });

  // Listeners run last: they may move, disable or destroy colliders. An event is dropped when
  // that already ended its contact (an enter) or its collider (either).
  for (size_t k = 0; k < events_.size(); ++k) {
    // Copied, because a listener that calls CheckTriggers would clear and refill events_.
    const PendingEvent event = events_[k];
    Collider* trigger = event.trigger.Get();
    Collider* other = event.other.Get();
    if (!trigger || !other) continue;
    if (event.enter) {
      if (!InContact(*trigger, *other)) continue;
      Tell(true, *trigger, *other);
      // The first Tell may have destroyed either collider, so the handles are tested before the
      // references are used again.
      if (event.trigger && event.other && InContact(*trigger, *other)) Tell(true, *other, *trigger);
    } else {
      if (trigger->serial_ != 0) Tell(false, *trigger, *other);
      if (event.trigger && event.other && other->serial_ != 0) Tell(false, *other, *trigger);
    }
  }
  events_.clear();
}

void Physics::Tell(bool enter, Collider& mine, Collider& other) {
  const Handle<Collider> self = mine.HandleAs<Collider>();
  const Handle<Collider> partner = other.HandleAs<Collider>();
  SceneObject& object = mine.Object();
  // By index: a listener may add components to the object.
  for (size_t i = 0; i < object.Components().size(); ++i) {
    Component* component = object.Components()[i].get();
    if (!component->IsActiveAndEnabled()) continue;
    auto* listener = dynamic_cast<TriggerListener*>(component);
    if (!listener) continue;
    if (enter)
      listener->OnTriggerEnter(mine, other);
    else
      listener->OnTriggerExit(mine, other);
    // Either collider may have died inside the listener; going on would touch a dangling object or
    // signal.
    if (!self || !partner) return;
  }
  if (enter)
    mine.onTriggerEnter.Raise(other);
  else
    mine.onTriggerExit.Raise(other);
}

}  // namespace engine
