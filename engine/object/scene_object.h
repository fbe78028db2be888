// scene_object.h - an object in a scene: name, active flag, hierarchy, transform, components.
//
// Objects are made and owned by the World (World::CreateObject); a raw SceneObject* stays
// valid until the object is destroyed at the end of a frame, so keep a Handle for anything
// longer. The transform is local to the parent; the world-space reads walk up the parents.
// Rotation reads back as Euler degrees in [0, 360).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/object/component.h"
#include "engine/core/handle.h"

namespace engine {

class World;

class SceneObject {
 public:
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& GetWorld() const { return *world_; }

  // ---- identity ----
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // The id the object had in its scene or template file (empty for objects made in code).
  const std::string& FileId() const { return fileId_; }
  void SetFileId(std::string id) { fileId_ = std::move(id); }
  int SceneId() const { return sceneId_; }
  bool IsPersistent() const;

  const LifetimeToken& Lifetime() const { return lifetime_; }
  Handle<SceneObject> GetHandle() { return Handle<SceneObject>(this, lifetime_); }
  bool IsDestroyed() const { return destroyRequested_; }

  // ---- active flags ----
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // ---- hierarchy ----
  SceneObject* Parent() const { return parent_; }
  // keepWorldPose: the object stays where it is on screen (its local pose is recomputed).
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  const std::vector<SceneObject*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // A direct child by name, or a path of names "Panel/Button/Label". Null when absent.
  SceneObject* Find(std::string_view path) const;
  SceneObject* Root();

  // ---- transform ----
  const glm::vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
  const glm::quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
  const glm::vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s) { localScale_ = s; }
  void SetLocalScale(float uniform) { localScale_ = glm::vec3(uniform); }
  glm::vec3 LocalEulerAngles() const;  // degrees, each in [0, 360)
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& worldPosition);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& worldRotation);
  glm::vec3 EulerAngles() const;  // world rotation in degrees, each in [0, 360)
  void SetEulerAngles(const glm::vec3& degrees);
  glm::vec3 LossyScale() const;
  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 Forward() const;  // +z of the object in world space
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

  // ---- components ----
  // Adds a component. Outside a scene load its hooks run at once (OnCreate, OnEnable if the
  // object is active; OnStart before the next frame).
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // Depth first, this object included.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneObject* child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (SceneObject* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  SceneObject(World& world, std::string name, int sceneId);
  void Attach(std::unique_ptr<Component> component);
  void RefreshActive(bool notify);

  World* world_;
  std::string name_;
  std::string tag_;
  std::string fileId_;
  int layer_ = 0;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  double destroyAt_ = -1.0;  // game time of a delayed destroy; negative: none
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  LifetimeToken lifetime_ = std::make_shared<struct Lifetime>();
};

}  // namespace engine
