// component.h - one behaviour on a scene object.
//
// Hooks, in the order the World calls them:
//   OnCreate   once, the first time the object is active in the hierarchy (for a scene, after
//              every object of the scene exists and references are resolved)
//   OnEnable   each time the component becomes active and enabled
//   OnStart    once, before the first frame in which it is active and enabled
//   OnFrame    every frame; OnLateFrame after every component's OnFrame, routines and tweens
//   OnDisable  each time it stops being active and enabled (also before destruction)
//   OnDestroy  once, when the component or its object is destroyed
//   OnFocus(bool), OnResume, OnQuit   application focus, return from pause, quit
// A component that does not override OnFrame (or OnLateFrame) costs nothing per frame: the
// base hook tells the World to drop it from that frame list.
//
// Routines and timed calls started through a component belong to it: they stop when it is
// destroyed, and routines also stop when its object is deactivated.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/time/routine.h"
#include "engine/time/scheduler.h"

namespace engine {

class SceneObject;
class World;
class Fields;
class ComponentRegistry;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const { return *object_; }
  World& GetWorld() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const { return live_; }
  bool IsDestroyed() const { return destroyed_; }

  const LifetimeToken& Lifetime() const { return lifetime_; }
  template <class T>
  Handle<T> HandleAs() {
    return Handle<T>(dynamic_cast<T*>(this), lifetime_);
  }

  // The registered type name (set by the scene loader; empty for components added in code).
  const std::string& TypeName() const { return typeName_; }

  // Reads the authored fields of this component from a scene or template file. References
  // (Fields::Ref) are filled in after every object of the file exists.
  virtual void Load(Fields& fields);

  // ---- routines and timed calls ----
  // Starts a routine owned by this component; its first step runs now. Refused (with an error
  // line) when the object is not active in the hierarchy.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  TimerId Invoke(double delay, std::function<void()> call);
  TimerId InvokeRepeating(double firstDelay, double period, std::function<void()> call);
  void CancelInvoke(TimerId id);
  void CancelAllInvokes();

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFrame() { wantsFrame_ = false; }
  virtual void OnLateFrame() { wantsLateFrame_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnFocus(bool /*focused*/) {}
  virtual void OnResume() {}
  virtual void OnQuit() {}

 private:
  friend class World;
  friend class SceneObject;
  friend class ComponentRegistry;  // sets typeName_ on the components it makes

  SceneObject* object_ = nullptr;
  LifetimeToken lifetime_ = std::make_shared<struct Lifetime>();
  std::string typeName_;
  bool enabled_ = true;     // the authored/own flag
  bool created_ = false;    // OnCreate has run
  bool live_ = false;       // between OnEnable and OnDisable
  bool started_ = false;    // OnStart has run
  bool startQueued_ = false;
  bool batched_ = false;    // made inside an open creation batch, hooks not run yet
  bool destroyed_ = false;
  bool wantsFrame_ = true;
  bool wantsLateFrame_ = true;
};

// A weak handle to a component seen through any type it has, also an interface it implements
// (found with World::FindFirst<Interface>); empty for null or for something not a component.
template <class T>
Handle<T> HandleTo(T* target) {
  const Component* component = dynamic_cast<const Component*>(target);
  return component ? Handle<T>(target, component->Lifetime()) : Handle<T>();
}

}  // namespace engine
