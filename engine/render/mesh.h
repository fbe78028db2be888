// mesh.h - low-poly meshes built on the CPU from recipes.
//
//   engine::MeshRecipe recipe;
//   recipe.shape = engine::MeshShape::Cone;
//   recipe.radius = 1.2f;
//   recipe.height = 2.5f;
//   recipe.segments = 7;
//   engine::MeshData mesh = engine::BuildMesh(recipe);   // pure CPU, no GL needed
//
// Every mesh is flat shaded: each triangle has its own three vertices carrying the face
// normal, so neighbouring faces never share a normal and the facets show. Triangles wind so
// that cross(b - a, c - a) points out of the surface (the renderer culls the other side).
//
// Shapes and their parameters (all sizes in world units; y is up):
//   Box       size (x, y, z)                               12 triangles
//   Cylinder  radius, topRadius, height, segments, capRings
//             each cap is a fan, or with capRings k a fan and k - 1 rings around it (a big
//             flat disc such as the sea wants inner corners, so its fog and light follow);
//             2 * segments sides + segments * (2k - 1) a cap, with no top cap (and one
//             triangle a side) when topRadius is 0: a cone
//   Cone      radius, height, segments, capRings           2k * segments
//   Sphere    radius, segments (around), rings (top to bottom, >= 2)
//                                                          2 * segments * (rings - 1)
//   Prism     size (x: width, y: height, z: length); a triangular prism (a roof) whose ridge
//             runs along z at the top                      8 triangles
//   Island    radius, height, shoreWidth, depth, segments, rings, noise, seed, scatter
//             a disc whose edge radius and surface wobble with smooth noise from the seed:
//             grass on top (in lighter and darker patches), a sandy shore ring sloping down
//             to the water line (y = 0) with wet sand at its foot, and a skirt down to
//             -depth; `scatter` small tufts on the grass and pebbles on the sand, three
//             triangles each. With `cliffHeight` above 0 the rim is a faceted rock band
//             of cliffColor that drops that far from a lip of the grass to the sand, which
//             runs on to the water (the ground stays no lower than the plain slope, so
//             what stands on the shore keeps its feet on it; at most 0.6 * height).
//                                                          segments * (2 * rings + 1)
//                                                          + 3 * scatter
//                                                          + 8 * segments with a cliff
// Every shape stands on y = 0 (its base centre is the origin) except the island, whose shore
// meets y = 0 and whose grass sits at y = height.
//
// Colours: `color` is baked into every vertex of a simple shape (white by default, so a
// renderer tint gives the final colour); the island takes grassColor, sandColor and
// sideColor (and cliffColor). Colours here are linear RGB. `jitter` varies each face's brightness by up to
// that fraction (seeded), which gives the hand-made low-poly look. Parameters out of range
// are clamped to the nearest sensible value (at least 3 segments, sizes at least 0.001).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class MeshShape { Box, Cylinder, Cone, Sphere, Prism, Island };

// "box", "cylinder", "cone", "sphere", "prism", "island"; false for anything else.
bool ParseMeshShape(std::string_view name, MeshShape& out);
const char* MeshShapeName(MeshShape shape);

struct MeshRecipe {
  MeshShape shape = MeshShape::Box;
  glm::vec3 size{1.0f};          // box and prism extents
  float radius = 0.5f;           // cylinder and cone base, sphere, island
  float topRadius = -1.0f;       // cylinder top (0 makes a cone; negative: same as radius)
  float height = 1.0f;           // cylinder, cone; island: grass level above the water
  int segments = 8;              // around the axis
  int rings = 6;                 // sphere: latitude bands; island: rings from centre to edge
  int capRings = 1;              // a cylinder's top cap, a cone's base: 1 is a plain fan
  int scatter = 0;               // island: small tufts and pebbles, 0..2000
  float shoreWidth = 1.5f;       // island: width of the sand ring
  float depth = 1.0f;            // island: how far the skirt reaches below the water
  float noise = 0.12f;           // island: edge wobble as a fraction of the radius
  float cliffHeight = 0.0f;      // island: the rock band's drop at the rim, 0 for none
  uint32_t seed = 1;             // island shape and face jitter
  float jitter = 0.0f;           // per-face brightness variation, 0..0.5
  glm::vec3 color{1.0f};         // simple shapes
  glm::vec3 grassColor{0.36f, 0.62f, 0.18f};
  glm::vec3 sandColor{0.86f, 0.74f, 0.46f};
  glm::vec3 sideColor{0.55f, 0.42f, 0.25f};
  glm::vec3 cliffColor{0.36f, 0.31f, 0.27f};  // island: the rock band at the rim

  // A text that is equal for two recipes exactly when they build the same mesh (the cache
  // key). Only the parameters the shape uses take part.
  std::string Key() const;
};

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;   // unit length, the face normal
  uint32_t color;     // RGBA8 linear colour, red in the lowest byte
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // three per triangle, no index buffer
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  size_t TriangleCount() const { return vertices.size() / 3; }
};

// A recipe of the shape with that shape's usual sizes (an island of radius 10, a unit box).
MeshRecipe DefaultRecipe(MeshShape shape);

// Builds the mesh of a recipe (parameters clamped as described above).
MeshData BuildMesh(const MeshRecipe& recipe);

// The number of triangles BuildMesh makes for the recipe, from the formulas above.
size_t ExpectedTriangleCount(const MeshRecipe& recipe);

// Island helper, shared with anything that wants to stand on the island: the edge radius of
// the grass-and-sand disc at an angle (radians), as BuildMesh shapes it.
float IslandEdgeRadius(const MeshRecipe& recipe, float angle);

}  // namespace engine
