#include "engine/render/contact_shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/object/scene_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {

// How far from its parent's origin height a mesh may sit and still stand on the ground.
constexpr float kGroundedHeight = 0.05f;

bool Grounded(const SceneObject& object) { return std::abs(object.LocalPosition().y) <= kGroundedHeight; }

// The footprint's radius in the parent's units: the farthest the mesh reaches across x and z.
float Footprint(const MeshData& data, const SceneObject& object) {
  const glm::vec3& a = data.boundsMin;
  const glm::vec3& b = data.boundsMax;
  return std::max({-a.x, b.x, -a.z, b.z}) * std::max(object.LocalScale().x, object.LocalScale().z);
}

glm::vec2 Ground(const SceneObject& object) { return {object.LocalPosition().x, object.LocalPosition().z}; }

bool TooLarge(const MeshData& data, const glm::mat4& model) {
  const glm::mat3 linear(model);
  return IsGroundSized(data, std::max(glm::length(linear[0]), glm::length(linear[2])));
}

}  // namespace

bool IsGroundSized(const MeshData& data, float scale) {
  return glm::length(data.boundsMax - data.boundsMin) * 0.5f * scale > kLargestShadowCaster;
}

bool ContactShadowOf(const MeshRenderer& renderer, const MeshData& data, const glm::mat4& model,
                     ContactShadowDisc& out) {
  const SceneObject& object = renderer.Object();
  if (!Grounded(object)) return false;
  const SceneObject* parent = object.Parent();
  if (parent && parent->GetComponent<MeshRenderer>()) return false;
  if (TooLarge(data, model)) return false;
  const float own = Footprint(data, object);
  float reach = own;
  if (parent) {
    const glm::vec2 mine = Ground(object);
    bool before = true;  // walking the siblings listed before this mesh
    for (const SceneObject* sibling : parent->Children()) {
      if (sibling == &object) {
        before = false;
        continue;
      }
      if (!sibling->ActiveInHierarchy()) continue;
      MeshRenderer* other = sibling->GetComponent<MeshRenderer>();
      const Mesh* mesh = other ? other->Resolve() : nullptr;
      if (!mesh) continue;
      const float extent = Footprint(mesh->data, *sibling);
      const float apart = glm::length(Ground(*sibling) - mine);
      if (apart > own + extent) continue;  // a thing of its own beside this one
      // Of overlapping grounded parts the widest casts for all (the first of equals).
      const bool casts = other->castShadow && Grounded(*sibling) && !TooLarge(mesh->data, sibling->LocalToWorld());
      if (casts && (extent > own || (before && extent == own))) return false;
      reach = std::max(reach, apart + extent);
    }
    const float parentScale = std::max(glm::length(glm::mat3(parent->LocalToWorld())[0]), 1e-3f);
    reach *= parentScale;
  }
  const glm::vec3 base(model[3]);
  out.centre = {base.x, base.y + 0.03f, base.z};
  out.radius = std::max(reach * 1.25f, 0.3f);
  return true;
}

}  // namespace engine
