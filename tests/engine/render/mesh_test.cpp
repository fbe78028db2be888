// Mesh recipes: triangle counts, bounds, normals and winding, the island's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/render/mesh.h"

namespace engine {
namespace {

glm::vec3 ColorOf(const MeshVertex& v) {
  return {static_cast<float>(v.color & 0xFF) / 255.0f,
          static_cast<float>((v.color >> 8) & 0xFF) / 255.0f,
          static_cast<float>((v.color >> 16) & 0xFF) / 255.0f};
}

struct ShapeCase {
  const char* name;
  MeshRecipe recipe;
  size_t triangles;
  glm::vec3 boundsMin;
  glm::vec3 boundsMax;
  glm::vec3 centre;  // a point inside, for the outward test (convex shapes)
};

MeshRecipe Make(MeshShape shape, auto&& edit) {
  MeshRecipe r = DefaultRecipe(shape);
  edit(r);
  return r;
}

std::vector<ShapeCase> ShapeCases() {
  return {
      {"box", Make(MeshShape::Box, [](MeshRecipe& r) { r.size = {2, 3, 4}; }), 12,
       {-1, 0, -2}, {1, 3, 2}, {0, 1.5f, 0}},
      {"cylinder", Make(MeshShape::Cylinder, [](MeshRecipe& r) {
         r.radius = 1; r.height = 2; r.segments = 8; }), 32,
       {-1, 0, -1}, {1, 2, 1}, {0, 1, 0}},
      {"frustum", Make(MeshShape::Cylinder, [](MeshRecipe& r) {
         r.radius = 1; r.topRadius = 0.5f; r.height = 2; r.segments = 4; }), 16,
       {-1, 0, -1}, {1, 2, 1}, {0, 1, 0}},
      {"pointed cylinder", Make(MeshShape::Cylinder, [](MeshRecipe& r) {
         r.radius = 1; r.topRadius = 0; r.height = 2; r.segments = 4; }), 8,
       {-1, 0, -1}, {1, 2, 1}, {0, 0.5f, 0}},
      {"ringed cylinder", Make(MeshShape::Cylinder, [](MeshRecipe& r) {
         r.radius = 4; r.height = 0.5f; r.segments = 6; r.capRings = 3; }), 6 * 2 + 6 * 5 + 6,
       {-4, 0, -4 * 0.8660254f}, {4, 0.5f, 4 * 0.8660254f}, {0, 0.25f, 0}},
      {"cone", Make(MeshShape::Cone, [](MeshRecipe& r) {
         r.radius = 1.5f; r.height = 3; r.segments = 8; }), 16,
       {-1.5f, 0, -1.5f}, {1.5f, 3, 1.5f}, {0, 1, 0}},
      {"sphere", Make(MeshShape::Sphere, [](MeshRecipe& r) {
         r.radius = 1; r.segments = 8; r.rings = 4; }), 48,
       {-1, 0, -1}, {1, 2, 1}, {0, 1, 0}},
      // Two bands: nothing but the two pole fans around the equator.
      {"coarse sphere", Make(MeshShape::Sphere, [](MeshRecipe& r) {
         r.radius = 2; r.segments = 4; r.rings = 2; }), 8,
       {-2, 0, -2}, {2, 4, 2}, {0, 2, 0}},
      {"prism", Make(MeshShape::Prism, [](MeshRecipe& r) { r.size = {2, 1, 3}; }), 8,
       {-1, 0, -1.5f}, {1, 1, 1.5f}, {0, 0.3f, 0}},
      {"clamped segments", Make(MeshShape::Cylinder, [](MeshRecipe& r) {
         r.radius = 1; r.height = 1; r.segments = 1; }), 12,
       {-0.5f, 0, -0.8660254f}, {1, 1, 0.8660254f}, {0, 0.5f, 0}},
  };
}

TEST(MeshShapes, CountsBoundsAndOutwardUnitNormals) {
  for (const ShapeCase& c : ShapeCases()) {
    SCOPED_TRACE(c.name);
    const MeshData mesh = BuildMesh(c.recipe);
    EXPECT_EQ(mesh.TriangleCount(), c.triangles);
    EXPECT_EQ(ExpectedTriangleCount(c.recipe), c.triangles);
    ASSERT_EQ(mesh.vertices.size(), c.triangles * 3);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(mesh.boundsMin[axis], c.boundsMin[axis], 1e-4f) << "axis " << axis;
      EXPECT_NEAR(mesh.boundsMax[axis], c.boundsMax[axis], 1e-4f) << "axis " << axis;
    }
    for (size_t t = 0; t < mesh.vertices.size(); t += 3) {
      const MeshVertex& a = mesh.vertices[t];
      const MeshVertex& b = mesh.vertices[t + 1];
      const MeshVertex& d = mesh.vertices[t + 2];
      // Flat: the three corners share one unit normal...
      EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
      EXPECT_EQ(a.normal, b.normal);
      EXPECT_EQ(a.normal, d.normal);
      // ...which is the winding's normal (the renderer culls by winding)...
      const glm::vec3 wound = glm::normalize(glm::cross(b.position - a.position,
                                                        d.position - a.position));
      EXPECT_GT(glm::dot(wound, a.normal), 0.999f) << "triangle " << t / 3;
      // ...and points away from the inside.
      const glm::vec3 centroid = (a.position + b.position + d.position) / 3.0f;
      EXPECT_GT(glm::dot(a.normal, centroid - c.centre), 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(MeshShapes, ClampedParametersStillMakeAClosedShape) {
  MeshRecipe r = DefaultRecipe(MeshShape::Sphere);
  r.radius = -3.0f;
  r.segments = -2;
  r.rings = 0;
  const MeshData mesh = BuildMesh(r);
  EXPECT_EQ(mesh.TriangleCount(), 2u * 3u * 1u);  // 3 segments, 2 rings
  for (const MeshVertex& v : mesh.vertices) {
    EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.normal.x));
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
  }
}

TEST(MeshShapes, ColourAndJitter) {
  MeshRecipe r = DefaultRecipe(MeshShape::Box);
  r.color = {1.0f, 0.5f, 0.0f};
  const MeshData plain = BuildMesh(r);
  for (const MeshVertex& v : plain.vertices) {
    EXPECT_NEAR(ColorOf(v).r, 1.0f, 0.01f);
    EXPECT_NEAR(ColorOf(v).g, 0.5f, 0.01f);
    EXPECT_EQ(v.color >> 24, 255u);
  }
  r.jitter = 0.2f;
  const MeshData jittered = BuildMesh(r);
  std::set<uint32_t> shades;
  for (const MeshVertex& v : jittered.vertices) {
    shades.insert(v.color);
    EXPECT_NEAR(ColorOf(v).g, 0.5f, 0.11f);
  }
  EXPECT_GT(shades.size(), 3u);  // faces differ from each other
  EXPECT_NE(r.Key(), DefaultRecipe(MeshShape::Box).Key());
}

// ---- the island ----

class IslandMesh : public ::testing::Test {
 protected:
  IslandMesh() {
    recipe = DefaultRecipe(MeshShape::Island);
    recipe.radius = 10.0f;
    recipe.height = 1.0f;
    recipe.shoreWidth = 2.0f;
    recipe.depth = 1.5f;
    recipe.segments = 32;
    recipe.rings = 4;
    recipe.noise = 0.15f;
    recipe.seed = 7;
    recipe.jitter = 0.0f;
  }
  MeshRecipe recipe;
};

// Whether a colour lies on the blend from a to b (within the 8-bit rounding of a vertex).
bool OnSegment(const glm::vec3& color, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 span = b - a;
  const float t = std::clamp(glm::dot(color - a, span) / glm::dot(span, span), 0.0f, 1.0f);
  return glm::length(color - (a + span * t)) < 0.01f;
}

TEST_F(IslandMesh, ShapeFollowsTheRecipe) {
  const MeshData mesh = BuildMesh(recipe);
  EXPECT_EQ(mesh.TriangleCount(), 32u * (2u * 4u + 1u));
  EXPECT_NEAR(mesh.boundsMin.y, -1.5f, 1e-4f);
  EXPECT_LE(mesh.boundsMax.y, 1.0f * 1.13f);
  EXPECT_GE(mesh.boundsMax.y, 0.9f);
  // The outline stays within the wobble and reaches out close to it.
  const float reach = std::max(mesh.boundsMax.x, -mesh.boundsMin.x);
  EXPECT_LE(reach, 10.0f * 1.15f * 1.1f + 1e-3f);  // the skirt flares out by a tenth
  EXPECT_GE(reach, 10.0f * 0.85f);

  size_t grass = 0, sand = 0, side = 0;
  for (size_t t = 0; t < mesh.vertices.size(); t += 3) {
    const MeshVertex& v = mesh.vertices[t];
    const glm::vec3 color = ColorOf(v);
    const glm::vec3 centroid =
        (v.position + mesh.vertices[t + 1].position + mesh.vertices[t + 2].position) / 3.0f;
    // Grass comes in patches between its colour and a darker shade of it; the sand's foot is
    // wet, a paler sand.
    const glm::vec3 darkGrass = recipe.grassColor * glm::vec3(0.72f, 0.84f, 0.62f);
    const glm::vec3 wetSand = glm::mix(recipe.sandColor, glm::vec3(1.0f), 0.3f);
    if (OnSegment(color, recipe.grassColor, darkGrass)) {
      ++grass;
      EXPECT_GT(v.normal.y, 0.5f);
    } else if (glm::length(color - recipe.sandColor) < 0.01f ||
               glm::length(color - wetSand) < 0.01f) {
      ++sand;
      EXPECT_GT(v.normal.y, 0.0f);
      // The sand ring: between the grass edge and the water line.
      EXPECT_GT(glm::length(glm::vec2(centroid.x, centroid.z)), 10.0f * 0.85f - 2.0f - 1e-3f);
    } else if (glm::length(color - recipe.sideColor) < 0.01f) {
      ++side;
      EXPECT_LT(centroid.y, 0.0f);
      EXPECT_GT(glm::dot(glm::vec2(v.normal.x, v.normal.z), glm::vec2(centroid.x, centroid.z)),
                0.0f);
    } else {
      ADD_FAILURE() << "unexpected colour in triangle " << t / 3;
    }
  }
  EXPECT_EQ(grass, 32u * (1u + 2u * 2u));  // centre fan and two grass bands
  EXPECT_EQ(sand, 32u * 2u);
  EXPECT_EQ(side, 32u * 2u);
}

// Tufts and pebbles come after the island's own faces: three triangles each, standing on the
// island above the water and inside its outline, the same for the same seed.
TEST_F(IslandMesh, ScatteredTuftsAndPebblesStandOnTheIsland) {
  const size_t plain = BuildMesh(recipe).TriangleCount();
  MeshRecipe scattered = recipe;
  scattered.scatter = 30;
  const MeshData mesh = BuildMesh(scattered);
  ASSERT_EQ(mesh.TriangleCount(), plain + 90u);
  EXPECT_EQ(ExpectedTriangleCount(scattered), mesh.TriangleCount());
  EXPECT_NE(scattered.Key(), recipe.Key());
  for (size_t t = plain * 3; t < mesh.vertices.size(); t += 3) {
    const glm::vec3 centroid =
        (mesh.vertices[t].position + mesh.vertices[t + 1].position + mesh.vertices[t + 2].position) / 3.0f;
    EXPECT_GT(centroid.y, 0.0f) << "triangle " << t / 3 << " under the water";
    const float angle = std::atan2(centroid.z, centroid.x);
    EXPECT_LT(glm::length(glm::vec2(centroid.x, centroid.z)), IslandEdgeRadius(recipe, angle));
  }
  const MeshData again = BuildMesh(scattered);
  ASSERT_EQ(again.vertices.size(), mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i)
    ASSERT_EQ(again.vertices[i].position, mesh.vertices[i].position);
}

TEST_F(IslandMesh, WaterLineFollowsTheEdgeRadius) {
  const MeshData mesh = BuildMesh(recipe);
  size_t onWaterLine = 0;
  for (const MeshVertex& v : mesh.vertices) {
    if (std::abs(v.position.y) > 1e-6f) continue;
    ++onWaterLine;
    const float angle = std::atan2(v.position.z, v.position.x);
    EXPECT_NEAR(glm::length(glm::vec2(v.position.x, v.position.z)),
                IslandEdgeRadius(recipe, angle), 1e-3f);
  }
  EXPECT_GT(onWaterLine, 0u);
}

TEST_F(IslandMesh, SeedDecidesTheShape) {
  const MeshData first = BuildMesh(recipe);
  const MeshData again = BuildMesh(recipe);
  ASSERT_EQ(first.vertices.size(), again.vertices.size());
  for (size_t i = 0; i < first.vertices.size(); ++i)
    ASSERT_EQ(first.vertices[i].position, again.vertices[i].position);

  MeshRecipe other = recipe;
  other.seed = 8;
  const MeshData different = BuildMesh(other);
  bool differs = false;
  for (size_t i = 0; i < first.vertices.size() && !differs; ++i)
    differs = first.vertices[i].position != different.vertices[i].position;
  EXPECT_TRUE(differs);
  EXPECT_NE(recipe.Key(), other.Key());
}

// The highest point of the mesh straight above (x, z); -1e9 where nothing covers it.
float SurfaceHeight(const MeshData& mesh, float x, float z) {
  float best = -1e9f;
  for (size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
    const glm::vec3& a = mesh.vertices[t].position;
    const glm::vec3& b = mesh.vertices[t + 1].position;
    const glm::vec3& c = mesh.vertices[t + 2].position;
    const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::abs(area) < 1e-9f) continue;
    const float u = ((b.x - x) * (c.z - z) - (c.x - x) * (b.z - z)) / area;
    const float v = ((c.x - x) * (a.z - z) - (a.x - x) * (c.z - z)) / area;
    const float w = 1.0f - u - v;
    if (u < -1e-5f || v < -1e-5f || w < -1e-5f) continue;
    best = std::max(best, u * a.y + v * b.y + w * c.y);
  }
  return best;
}

// A cliff turns the rim into a band of steep rock faces facing out to sea, and is cut into
// the shore so that nowhere is the ground lower than it was without one: what stood on the
// old shore would otherwise hang in the air.
TEST_F(IslandMesh, CliffIsARockBandThatNeverLowersTheShore) {
  MeshRecipe cliff = recipe;
  cliff.cliffHeight = 0.4f;
  cliff.cliffColor = {0.3f, 0.2f, 0.4f};
  const MeshData plain = BuildMesh(recipe);
  const MeshData mesh = BuildMesh(cliff);
  EXPECT_EQ(mesh.TriangleCount(), plain.TriangleCount() + 8u * 32u);
  EXPECT_EQ(ExpectedTriangleCount(cliff), mesh.TriangleCount());
  EXPECT_NE(cliff.Key(), recipe.Key());

  size_t rock = 0;
  float lowest = 1e9f, highest = -1e9f;
  const glm::vec3 hue = glm::normalize(cliff.cliffColor);
  for (size_t t = 0; t < mesh.vertices.size(); t += 3) {
    const glm::vec3 color = ColorOf(mesh.vertices[t]);
    if (glm::length(glm::normalize(color) - hue) > 0.02f) continue;
    ++rock;
    const glm::vec3 normal = mesh.vertices[t].normal;
    const glm::vec3 centroid = (mesh.vertices[t].position + mesh.vertices[t + 1].position +
                                mesh.vertices[t + 2].position) / 3.0f;
    EXPECT_LT(normal.y, 0.8f) << "a rock face is steep, triangle " << t / 3;
    EXPECT_GT(glm::dot(glm::vec2(normal.x, normal.z), glm::vec2(centroid.x, centroid.z)), 0.0f)
        << "a rock face looks out to sea, triangle " << t / 3;
    for (int k = 0; k < 3; ++k) {
      lowest = std::min(lowest, mesh.vertices[t + k].position.y);
      highest = std::max(highest, mesh.vertices[t + k].position.y);
    }
  }
  EXPECT_EQ(rock, 32u * 5u);
  EXPECT_GT(lowest, 0.0f) << "the rock ends on the sand, above the water";
  EXPECT_GT(highest - lowest, 0.3f);

  // Across the shore at many angles: never lower, and higher somewhere (the grass lip).
  size_t raised = 0;
  for (int i = 0; i < 90; ++i) {
    const float angle = 6.2831853f * (static_cast<float>(i) + 0.37f) / 90.0f;
    const float edge = IslandEdgeRadius(recipe, angle);
    for (float share = 0.0f; share < 0.98f; share += 0.07f) {
      const float radius = edge - recipe.shoreWidth * (1.0f - share);
      const float x = std::cos(angle) * radius, z = std::sin(angle) * radius;
      const float before = SurfaceHeight(plain, x, z);
      const float after = SurfaceHeight(mesh, x, z);
      EXPECT_GE(after, before - 1e-3f) << "at angle " << angle << " radius " << radius;
      if (after > before + 0.05f) ++raised;
    }
  }
  EXPECT_GT(raised, 90u);

  // Tufts and pebbles sit on the lip, the grass or the sand below the rock, never in the
  // air beside the face (nor over a dip of a plain shore): every corner of their bases is
  // at or under the ground.
  for (const MeshRecipe* ground : {&recipe, &cliff}) {
    const MeshData bare = BuildMesh(*ground);
    MeshRecipe scattered = *ground;
    scattered.scatter = 60;
    const MeshData withScatter = BuildMesh(scattered);
    for (size_t t = bare.vertices.size(); t < withScatter.vertices.size(); t += 3) {
      glm::vec3 corners[3] = {withScatter.vertices[t].position, withScatter.vertices[t + 1].position,
                              withScatter.vertices[t + 2].position};
      std::sort(std::begin(corners), std::end(corners),
                [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
      for (int k = 0; k < 2; ++k) {  // a side's two base corners; the highest is its tip
        const glm::vec3& corner = corners[k];
        EXPECT_LE(corner.y, SurfaceHeight(bare, corner.x, corner.z) + 1e-3f)
            << "scattered triangle " << (t - bare.vertices.size()) / 3 << " hovers"
            << (ground == &cliff ? " below the cliff" : " on the plain shore");
      }
    }
  }
}

TEST(MeshRecipeKey, OnlyTheParametersAShapeUsesCount) {
  MeshRecipe a = DefaultRecipe(MeshShape::Box);
  MeshRecipe b = a;
  b.radius = 9.0f;  // a box has no radius
  b.seed = 44;      // nor randomness without jitter
  EXPECT_EQ(a.Key(), b.Key());
  b.size.x = 2.0f;
  EXPECT_NE(a.Key(), b.Key());

  MeshRecipe cylinder = DefaultRecipe(MeshShape::Cylinder);
  MeshRecipe same = cylinder;
  same.topRadius = cylinder.radius;  // "same as radius" written out
  EXPECT_EQ(cylinder.Key(), same.Key());
}

}  // namespace
}  // namespace engine
