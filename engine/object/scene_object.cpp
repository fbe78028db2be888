/*
 * Keeps the tree of scene objects and what follows from it: the effective active state, the
 * world-space pose and the scene an object belongs to. Poses are stored local to the parent; world
 * reads recurse up through the parents, and world setters convert back through the parent. A
 * change of active flag or parent goes through RefreshActive, which walks down the tree and lets
 * the World run the component hooks. Parent and child links are held on both sides and must change
 * together.
 */
#include "engine/object/scene_object.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/euler.h"
#include "engine/object/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name, int sceneId)
    : world_(&world), name_(std::move(name)), sceneId_(sceneId) {}

SceneObject::~SceneObject() { lifetime_->alive = false; }

bool SceneObject::IsPersistent() const { return sceneId_ == World::kPersistentScene; }

// ---- active flags ------------------------------------------------------------------------

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(true);
}

// The effective state combines the own flag with the parent's effective state, so a parent must be
// updated before its children. An unchanged result ends the walk, because nothing below can change
// either: switching off a child of an inactive parent alters activeSelf_ but runs no hook.
void SceneObject::RefreshActive(bool notify) {
  const bool effective = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (effective == activeInHierarchy_) return;
  activeInHierarchy_ = effective;
  if (notify) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* component = components_[i].get();
      if (!effective) world_->GetScheduler().StopAll(component);  // deactivation ends routines
      world_->RefreshComponent(component);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(notify);
}

// ---- hierarchy ---------------------------------------------------------------------------

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  if (parent && parent->destroyRequested_) {
    Log::Error(fmt::format("Object \"{}\" can't move under \"{}\", which is being destroyed", name_,
                           parent->name_));
    return;
  }
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log::Error(fmt::format("Object \"{}\" can't become a child of its own descendant", name_));
      return;
    }
  }
  glm::vec3 worldPosition{0.0f}, worldScale{1.0f};
  glm::quat worldRotation{1, 0, 0, 0};
  // The world pose must be read while the old parent is still linked.
  if (keepWorldPose) {
    worldPosition = Position();
    worldRotation = Rotation();
    worldScale = LossyScale();
  }
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (parent_->sceneId_ != sceneId_) {
      // A child lives in its parent's scene, and so does everything under it.
      std::vector<SceneObject*> stack{this};
      while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->sceneId_ = parent_->sceneId_;
        for (SceneObject* c : o->children_) stack.push_back(c);
      }
    }
  }
  if (keepWorldPose) {
    if (parent_) {
      // The new parent is linked by now. World x 10 under an unrotated parent at x 4 with scale 2
      // becomes local (10 - 4) / 2 = 3.
      localPosition_ = parent_->InverseTransformPoint(worldPosition);
      localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * worldRotation);
      const glm::vec3 parentScale = parent_->LossyScale();
      // Divides per axis; where the parent's scale is 0 the world scale is kept instead of
      // dividing by zero.
      for (int i = 0; i < 3; ++i)
        localScale_[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
    } else {
      localPosition_ = worldPosition;
      localRotation_ = worldRotation;
      localScale_ = worldScale;
    }
  }
  // Runs last, so that the hooks it triggers see the new links, scene id and pose.
  RefreshActive(true);
}

int SceneObject::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Taken out first, so the index counts among the remaining siblings: moving A in [A, B, C] to 2
  // leaves [B, C] and gives [B, C, A]. SetAsLastSibling would pass 3 here, which is clamped to 2.
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void SceneObject::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void SceneObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Takes one name per round and follows the first matching child, without going back if a later
// namesake holds the rest of the path. Inactive children match too; an empty path gives null.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const SceneObject* child : current->children_)
      if (child->name_ == part && !child->destroyRequested_) {
        next = child;
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current == this ? nullptr : current);
}

SceneObject* SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// ---- transform ---------------------------------------------------------------------------

glm::vec3 SceneObject::LocalEulerAngles() const { return RotationToEulerDegrees(localRotation_); }

void SceneObject::SetLocalEulerAngles(const glm::vec3& degrees) {
  localRotation_ = EulerDegreesToRotation(degrees);
}

glm::mat4 SceneObject::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 SceneObject::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 SceneObject::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void SceneObject::SetPosition(const glm::vec3& worldPosition) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

glm::quat SceneObject::Rotation() const {
  return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void SceneObject::SetRotation(const glm::quat& worldRotation) {
  // Undoes the parent's rotation: world yaw 120 under a parent at yaw 90 is stored as yaw 30.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * worldRotation)
                           : glm::normalize(worldRotation);
}

glm::vec3 SceneObject::EulerAngles() const { return RotationToEulerDegrees(Rotation()); }

void SceneObject::SetEulerAngles(const glm::vec3& degrees) {
  SetRotation(EulerDegreesToRotation(degrees));
}

glm::vec3 SceneObject::LossyScale() const {
  // Multiplies per axis and ignores rotation, so for a rotated object under an unevenly scaled
  // parent it only approximates the scale in LocalToWorld.
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::vec3 SceneObject::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 SceneObject::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

glm::vec3 SceneObject::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 SceneObject::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void SceneObject::LookAt(const glm::vec3& target, const glm::vec3& up) {
  const glm::vec3 direction = target - Position();
  // The limit is on the squared length: a target closer than a millionth of a unit gives no usable
  // direction, and the rotation stays as it was.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(direction), up));
}

// ---- components --------------------------------------------------------------------------

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The back pointer and the ownership must be in place first, because OnComponentAttached may run
  // OnCreate and OnEnable at once.
  raw->object_ = this;
  components_.push_back(std::move(component));
  world_->OnComponentAttached(raw);
}

}  // namespace engine
