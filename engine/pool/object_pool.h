// object_pool.h - reusable copies of templates: spawn, then return (now or after a delay).
//
//   auto* pool = world.SetService(std::make_unique<engine::ObjectPool>(world));
//   engine::SceneObject* burst = pool->Spawn("effects/Burst", anchor, anchor->Position());
//   pool->Despawn(burst, 2.0);          // back in the pool 2 game seconds from now
//
// Spawn takes a parked copy of the template when there is one, else makes a new one through
// engine::Instantiate (so the World needs the TemplateLibrary and ComponentRegistry
// services). Either way the object ends up active, under `parent` (null: a root object of the
// world's building scene, i.e. the loaded scene), at the given world position and rotation,
// with the template's local scale; its components get OnEnable on every spawn (OnCreate and
// OnStart only the first time, as for any object).
//
// Despawn deactivates the object (OnDisable) and parks it under the pool's hidden, inactive
// root object; it is then free for the next Spawn of its template. Despawning a parked object
// again is harmless, and a delayed despawn that comes due after the object was returned and
// spawned again does nothing (it belonged to the earlier spawn). Delays are game time. An
// object the pool didn't make is destroyed instead, with an error line.
//
// Scene changes: the hidden root belongs to the loaded scene, so a scene load destroys it
// with every parked object, and spawned objects are destroyed with the scene they are in
// (that of their parent; a spawn under a persistent parent survives). The pool keeps only
// weak handles: it forgets destroyed objects and makes new copies when asked again. Pending
// delayed despawns of destroyed objects do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"

namespace engine {

class World;
class SceneObject;

class ObjectPool {
 public:
  explicit ObjectPool(World& world);
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // An active copy of the template; null (with the loader's messages logged) when the
  // template can't be made, or when `parent` is destroyed.
  SceneObject* Spawn(std::string_view templateName, SceneObject* parent = nullptr,
                     const glm::vec3& position = glm::vec3(0.0f),
                     const glm::quat& rotation = glm::quat(1, 0, 0, 0));
  // Returns the object now.
  void Despawn(SceneObject* object);
  // Returns the object after `delaySeconds` of game time (now when not positive).
  void Despawn(SceneObject* object, double delaySeconds);

  // True for an object of this pool that is out (spawned and not yet returned).
  bool IsSpawned(const SceneObject* object) const;
  // Parked copies of a template that are ready for reuse.
  size_t ParkedCount(std::string_view templateName) const;
  // Every object of the pool that still exists, spawned or parked.
  size_t ObjectCount() const;

 private:
  struct Entry {
    Handle<SceneObject> object;
    std::string templateName;
    glm::vec3 scale{1.0f};  // the template root's local scale, restored on each spawn
    uint64_t spawnSerial = 0;  // bumped on every spawn and return: tells delayed returns apart
    bool spawned = false;
  };

  Entry* FindEntry(const SceneObject* object);
  const Entry* FindEntry(const SceneObject* object) const;
  SceneObject* TakeParked(const std::string& templateName);
  SceneObject* Root();
  void ForgetDestroyed();

  World& world_;
  LifetimeToken lifetime_ = std::make_shared<Lifetime>();  // ends pending delayed returns
  Handle<SceneObject> root_;
  std::unordered_map<const SceneObject*, Entry> entries_;
  std::unordered_map<std::string, std::vector<Handle<SceneObject>>> parked_;  // by template
  size_t sweepAt_ = 64;  // entry count at which destroyed objects are forgotten next
};

}  // namespace engine
