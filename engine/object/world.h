// world.h - every object of every loaded scene, the frame loop and the shared services.
//
// A frame (Step):
//   1. the clock advances
//   2. EarlyFrame hooks (network answers, scene loading)
//   3. OnStart for components that became live since the last frame
//   4. OnFrame for every live component, in creation order
//   5. routines and timed calls (Scheduler::Step)
//   6. AfterFrame hooks (tweens)
//   7. OnLateFrame
//   8. destruction of objects destroyed during the frame (OnDisable, then OnDestroy)
//   9. EndOfFrame hooks (the preference store's commit, drawing)
// An idle frame (nothing created, nothing destroyed) allocates nothing.
//
// Scene 0 is the persistent scene: objects moved there survive scene loads.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/scene_object.h"
#include "engine/time/clock.h"
#include "engine/time/scheduler.h"

namespace engine {

enum class FrameStage { EarlyFrame, AfterFrame, EndOfFrame };
using FrameHookId = uint64_t;

class World {
 public:
  static constexpr int kPersistentScene = 0;

  World();
  // Destroys every object (OnDisable, OnDestroy), then the services in reverse order.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The most recently made World that still exists (the game's Instance accessors use it).
  static World* Current();

  Clock& GetClock() { return clock_; }
  const Clock& GetClock() const { return clock_; }
  Scheduler& GetScheduler() { return scheduler_; }

  // ---- the frame ----
  void Step(double realSeconds);
  FrameHookId AddFrameHook(FrameStage stage, std::function<void()> hook);
  void RemoveFrameHook(FrameHookId id);

  // ---- application events ----
  // Every component hears the change first, then the focus hooks in the order they were
  // added (the game commits its save there: a phone may end an app it sent to the back).
  void NotifyFocus(bool focused);
  void AddFocusHook(std::function<void(bool focused)> hook);
  void NotifyResume();
  // Once per run: later calls do nothing (the window and the app may both report the quit).
  void NotifyQuit();
  // Whether the run was told to end (a quit button sets it; the frame loop then stops).
  bool QuitNotified() const { return quitNotified_; }

  // ---- objects ----
  // The new object belongs to the parent's scene, or else to the scene being built.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Destroys the object (and its children) at the end of this frame, or after `delay` game
  // seconds. Destroying twice is harmless.
  void Destroy(SceneObject* object, double delay = 0.0);
  void Destroy(Component* component);
  // Destroys now. Not for use on an object whose hook is running further up the stack.
  void DestroyImmediate(SceneObject* object);
  // Moves a root object (and its children) into the persistent scene. A child is detached
  // from its parent first.
  void MarkPersistent(SceneObject* object);
  size_t ObjectCount() const { return objects_.size(); }
  // Components attached since the world began; only ever grows. A cached "nothing here" answer
  // of a lookup stays good while this and SceneGeneration() stay the same.
  uint64_t AttachedCount() const { return attachedCount_; }
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }

  // First object (creation order) with that name; active ones only unless asked.
  SceneObject* FindObject(std::string_view name, bool includeInactive = false) const;
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (const auto& object : objects_) {
      if (object->destroyRequested_) continue;
      if (!includeInactive && !object->activeInHierarchy_) continue;
      if (T* t = object->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
    for (const auto& object : objects_) {
      if (object->destroyRequested_) continue;
      if (!includeInactive && !object->activeInHierarchy_) continue;
      object->GetComponents<T>(out);
    }
  }

  // ---- scenes ----
  // Objects made from now on belong to this scene (see SceneManager).
  int BuildingScene() const { return buildingScene_; }
  void SetBuildingScene(int sceneId) { buildingScene_ = sceneId; }
  int NewSceneId() { return ++lastSceneId_; }
  // Destroys every object of the scene now.
  void DestroyScene(int sceneId);
  // Bumped whenever a scene is loaded or destroyed, so cached single instances re-find.
  uint64_t SceneGeneration() const { return sceneGeneration_; }
  void BumpSceneGeneration() { ++sceneGeneration_; }

  // While a creation batch is open, added components get no hooks; closing the batch runs
  // OnCreate for all of them, then OnEnable, so every object of a scene exists first.
  void BeginCreationBatch();
  void EndCreationBatch();
  // Throws away what was built in the open batch without calling any hook (a failed load).
  void AbandonCreationBatch();
  bool InCreationBatch() const { return batchDepth_ > 0; }

  // ---- services (one per type, owned by the world) ----
  template <class T>
  T* SetService(std::unique_ptr<T> service) {
    T* raw = service.get();
    RemoveService<T>();
    services_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service))});
    return raw;
  }
  template <class T>
  T* FindService() const {
    for (const auto& entry : services_)
      if (entry.type == std::type_index(typeid(T))) return static_cast<T*>(entry.service.get());
    return nullptr;
  }
  template <class T>
  void RemoveService() {
    std::erase_if(services_, [](const ServiceEntry& e) { return e.type == std::type_index(typeid(T)); });
  }

 private:
  friend class SceneObject;
  friend class Component;

  struct ServiceEntry {
    std::type_index type;
    std::shared_ptr<void> service;
  };
  struct FrameHook {
    FrameHookId id;
    FrameStage stage;
    std::function<void()> hook;
    bool removed = false;  // dropped after the running stage: the hook may be the caller
  };

  void OnComponentAttached(Component* component);
  void RefreshComponent(Component* component);  // brings hooks in line with the flags
  void RunHooks(FrameStage stage);
  void ProcessStarts();
  void ProcessDestroys();
  void TearDown(std::vector<SceneObject*>& doomed);
  void CompactLists();

  Clock clock_;
  Scheduler scheduler_{clock_};
  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
  std::vector<Component*> frameList_;
  std::vector<Component*> lateFrameList_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> batch_;
  std::vector<Component*> closingBatch_;  // the batch whose hooks EndCreationBatch is running
  std::vector<SceneObject*> batchObjects_;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<SceneObject*> doomedScratch_;
  std::deque<FrameHook> hooks_;  // a deque: a hook may add hooks while it runs
  std::vector<ServiceEntry> services_;
  FrameHookId lastHookId_ = 0;
  int buildingScene_ = 1;
  int lastSceneId_ = 1;
  uint64_t sceneGeneration_ = 0;
  int batchDepth_ = 0;
  bool listsDirty_ = false;
  bool tearingDown_ = false;
  bool quitNotified_ = false;
  uint64_t attachedCount_ = 0;
  std::vector<std::function<void(bool)>> focusHooks_;
  int iterating_ = 0;  // inside a frame-list loop: remove by nulling, compact later
};

}  // namespace engine
