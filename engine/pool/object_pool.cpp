#include "engine/pool/object_pool.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/template_library.h"

namespace engine {

ObjectPool::ObjectPool(World& world) : world_(world) {}

ObjectPool::~ObjectPool() { lifetime_->alive = false; }

// ---- lookups -----------------------------------------------------------------------------

ObjectPool::Entry* ObjectPool::FindEntry(const SceneObject* object) {
  const auto it = entries_.find(object);
  if (it == entries_.end()) return nullptr;
  // A destroyed object's address may have been reused by an object that isn't ours.
  if (it->second.object.Get() != object) {
    entries_.erase(it);
    return nullptr;
  }
  return &it->second;
}

const ObjectPool::Entry* ObjectPool::FindEntry(const SceneObject* object) const {
  const auto it = entries_.find(object);
  return it != entries_.end() && it->second.object.Get() == object ? &it->second : nullptr;
}

bool ObjectPool::IsSpawned(const SceneObject* object) const {
  const Entry* entry = FindEntry(object);
  return entry && entry->spawned;
}

size_t ObjectPool::ParkedCount(std::string_view templateName) const {
  const auto it = parked_.find(std::string(templateName));
  if (it == parked_.end()) return 0;
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                           [](const Handle<SceneObject>& h) { return bool(h); }));
}

size_t ObjectPool::ObjectCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const auto& e) { return bool(e.second.object); }));
}

void ObjectPool::ForgetDestroyed() {
  std::erase_if(entries_, [](const auto& e) { return !e.second.object; });
  for (auto& [name, list] : parked_) std::erase_if(list, [](const Handle<SceneObject>& h) { return !h; });
  sweepAt_ = std::max<size_t>(64, entries_.size() * 2);
}

SceneObject* ObjectPool::Root() {
  SceneObject* root = root_.Get();
  if (root && !root->IsDestroyed() && root->SceneId() == world_.BuildingScene()) return root;
  // The root lives in the loaded scene and goes with it. Inactive, so parked objects stay
  // asleep and out of FindObject / FindFirst.
  SceneObject* fresh = world_.CreateObject("ObjectPool");
  fresh->SetActive(false);
  if (root && !root->IsDestroyed()) {
    // Made before the first scene load (or left in the persistent scene): its parked objects
    // move into the loaded scene with the new root.
    const std::vector<SceneObject*> parked = root->Children();
    for (SceneObject* child : parked) child->SetParent(fresh, false);
    world_.Destroy(root);
  }
  root_ = fresh->GetHandle();
  return fresh;
}

SceneObject* ObjectPool::TakeParked(const std::string& templateName) {
  const auto it = parked_.find(templateName);
  if (it == parked_.end()) return nullptr;
  auto& list = it->second;
  while (!list.empty()) {
    SceneObject* object = list.back().Get();
    list.pop_back();
    if (object && !object->IsDestroyed()) return object;
  }
  return nullptr;
}

// ---- spawn and return --------------------------------------------------------------------

SceneObject* ObjectPool::Spawn(std::string_view templateName, SceneObject* parent,
                               const glm::vec3& position, const glm::quat& rotation) {
  if (parent && parent->IsDestroyed()) {
    Log::Error(fmt::format("ObjectPool: \"{}\" not spawned: the parent \"{}\" is destroyed",
                           templateName, parent->Name()));
    return nullptr;
  }
  const std::string name(templateName);
  if (SceneObject* object = TakeParked(name)) {
    Entry& entry = entries_.at(object);
    ++entry.spawnSerial;
    entry.spawned = true;
    // Through the root first: it lives in the loaded scene, so a spawn without a parent
    // belongs to that scene too.
    if (!parent && object->SceneId() != world_.BuildingScene()) object->SetParent(Root(), false);
    object->SetParent(parent, false);
    object->SetPosition(position);
    object->SetRotation(rotation);
    object->SetLocalScale(entry.scale);
    object->SetActive(true);  // OnEnable, as on the first spawn
    return object;
  }

  if (entries_.size() >= sweepAt_) ForgetDestroyed();
  SceneObject* object = Instantiate(world_, templateName, parent, position, rotation);
  if (!object) return nullptr;
  Entry& entry = entries_[object];
  entry = Entry{object->GetHandle(), name, object->LocalScale(), 1, true};
  object->SetActive(true);  // a template whose root is authored inactive still spawns active
  return object;
}

void ObjectPool::Despawn(SceneObject* object) {
  if (!object || object->IsDestroyed()) return;
  Entry* entry = FindEntry(object);
  if (!entry) {
    Log::Error(fmt::format("ObjectPool: \"{}\" was not made by the pool; destroyed instead",
                           object->Name()));
    world_.Destroy(object);
    return;
  }
  if (!entry->spawned) return;  // already parked
  entry->spawned = false;
  ++entry->spawnSerial;
  object->SetActive(false);  // OnDisable where it stands, then out of sight
  object->SetParent(Root(), false);
  parked_[entry->templateName].push_back(entry->object);
}

void ObjectPool::Despawn(SceneObject* object, double delaySeconds) {
  if (!(delaySeconds > 0.0)) return Despawn(object);
  if (!object || object->IsDestroyed()) return;
  const Entry* entry = FindEntry(object);
  if (!entry) {
    Log::Error(fmt::format("ObjectPool: \"{}\" was not made by the pool; destroyed instead",
                           object->Name()));
    world_.Destroy(object, delaySeconds);
    return;
  }
  if (!entry->spawned) return;
  const Handle<SceneObject> handle = entry->object;
  const uint64_t serial = entry->spawnSerial;
  world_.GetScheduler().Invoke(
      delaySeconds,
      [this, handle, serial] {
        SceneObject* target = handle.Get();
        if (!target) return;  // destroyed meanwhile (e.g. with its scene)
        const Entry* current = FindEntry(target);
        if (current && current->spawned && current->spawnSerial == serial) Despawn(target);
      },
      this, lifetime_);
}

}  // namespace engine
