// contact_shadow.h - where a mesh's soft shadow lies on the ground.
//
//   ContactShadowDisc disc;
//   if (ContactShadowOf(renderer, mesh->data, model, disc)) DrawDisc(disc.centre, disc.radius);
//
// A mesh standing on the ground casts one disc under it, wide enough for its whole model: a
// trunk's shadow is as wide as the crown above it, because the crown is a sibling mesh that
// overlaps the trunk's footprint. Siblings that stand apart (the tufts of a meadow, the tents
// of a camp under one group object) are separate things with shadows of their own. Of
// several grounded parts that overlap, the first one casts for all of them, so a model's
// shadow is as dark whatever the number of its parts.
#pragma once

#include <glm/glm.hpp>

namespace engine {

class MeshRenderer;
struct MeshData;

struct ContactShadowDisc {
  glm::vec3 centre{0.0f};  // on the ground, a little above the mesh's origin
  float radius = 0.0f;     // world units
};

// Bounding radius above which a mesh is ground (or sea) rather than something standing on it.
inline constexpr float kLargestShadowCaster = 6.0f;

// True when the mesh, drawn `scale` times its size, is ground rather than a thing on it.
bool IsGroundSized(const MeshData& data, float scale);

// False when the mesh casts none: it doesn't stand at its parent's height, a mesh of its own
// model holds it up, it is too large to be anything but ground, or a wider grounded part of
// the same model (or an equal one listed before it) casts the shadow for it. `model` is the mesh's model-to-world matrix.
bool ContactShadowOf(const MeshRenderer& renderer, const MeshData& data, const glm::mat4& model,
                     ContactShadowDisc& out);

}  // namespace engine
