#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinSize = 0.001f;

// ---- small seeded randomness (the same numbers on every machine) ----

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A number in [-1, 1] for (seed, a, b).
float Noise(uint32_t seed, uint32_t a, uint32_t b) {
  const uint64_t h = Mix((uint64_t{seed} << 32) ^ Mix((uint64_t{a} << 20) ^ b));
  return static_cast<float>(h >> 40) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
}

uint32_t PackLinear(const glm::vec3& c) {
  auto channel = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return channel(c.r) | (channel(c.g) << 8) | (channel(c.b) << 16) | (255u << 24);
}

// ---- the builder every shape uses ----

class MeshBuilder {
 public:
  MeshBuilder(const MeshRecipe& recipe, size_t triangles) : recipe_(recipe) {
    mesh_.vertices.reserve(triangles * 3);
  }

  // Adds one flat triangle. `outward` is any direction on the outer side of the surface;
  // the winding is turned around when the corners came in the other order, so shape code
  // never has to think about it.
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& color,
                const glm::vec3& outward) {
    glm::vec3 normal = glm::cross(b - a, c - a);
    if (glm::dot(normal, outward) < 0.0f) {
      std::swap(b, c);
      normal = -normal;
    }
    const float length = glm::length(normal);
    normal = length > 0.0f ? normal / length : glm::normalize(outward);
    const uint32_t packed = PackLinear(color * FaceShade());
    for (const glm::vec3& p : {a, b, c}) mesh_.vertices.push_back({p, normal, packed});
  }

  // A quad a-b-c-d (corners in order around it) as two triangles.
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
            const glm::vec3& color, const glm::vec3& outward) {
    Triangle(a, b, c, color, outward);
    Triangle(a, c, d, color, outward);
  }

  size_t Triangles() const { return mesh_.vertices.size() / 3; }

  // The highest point straight above (x, z) of the triangles [first, end) made so far;
  // false when none of them covers it.
  bool HeightAt(float x, float z, size_t first, size_t end, float& height) const {
    bool found = false;
    for (size_t t = first; t < end; ++t) {
      const glm::vec3& a = mesh_.vertices[t * 3].position;
      const glm::vec3& b = mesh_.vertices[t * 3 + 1].position;
      const glm::vec3& c = mesh_.vertices[t * 3 + 2].position;
      const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
      if (std::abs(area) < 1e-9f) continue;
      const float u = ((b.x - x) * (c.z - z) - (c.x - x) * (b.z - z)) / area;
      const float v = ((c.x - x) * (a.z - z) - (a.x - x) * (c.z - z)) / area;
      const float w = 1.0f - u - v;
      if (u < 0.0f || v < 0.0f || w < 0.0f) continue;
      const float y = u * a.y + v * b.y + w * c.y;
      if (!found || y > height) height = y;
      found = true;
    }
    return found;
  }

  MeshData Finish() {
    if (!mesh_.vertices.empty()) {
      mesh_.boundsMin = mesh_.boundsMax = mesh_.vertices.front().position;
      for (const MeshVertex& v : mesh_.vertices) {
        mesh_.boundsMin = glm::min(mesh_.boundsMin, v.position);
        mesh_.boundsMax = glm::max(mesh_.boundsMax, v.position);
      }
    }
    return std::move(mesh_);
  }

 private:
  float FaceShade() {
    if (recipe_.jitter <= 0.0f) return 1.0f;
    return 1.0f + recipe_.jitter * Noise(recipe_.seed, 0xFACE, faceIndex_++);
  }

  const MeshRecipe& recipe_;
  MeshData mesh_;
  uint32_t faceIndex_ = 0;
};

glm::vec3 Ring(float radius, float angle, float y) {
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// ---- shapes ----

void BuildBox(const MeshRecipe& r, MeshBuilder& out) {
  const glm::vec3 h = r.size * 0.5f;
  const float y0 = 0.0f;
  const float y1 = r.size.y;
  const glm::vec3 p[8] = {{-h.x, y0, -h.z}, {h.x, y0, -h.z}, {h.x, y0, h.z}, {-h.x, y0, h.z},
                          {-h.x, y1, -h.z}, {h.x, y1, -h.z}, {h.x, y1, h.z}, {-h.x, y1, h.z}};
  out.Quad(p[0], p[1], p[2], p[3], r.color, {0, -1, 0});
  out.Quad(p[4], p[5], p[6], p[7], r.color, {0, 1, 0});
  out.Quad(p[0], p[1], p[5], p[4], r.color, {0, 0, -1});
  out.Quad(p[3], p[2], p[6], p[7], r.color, {0, 0, 1});
  out.Quad(p[0], p[3], p[7], p[4], r.color, {-1, 0, 0});
  out.Quad(p[1], p[2], p[6], p[5], r.color, {1, 0, 0});
}

// A flat disc at height y facing `up`, as a centre fan and k - 1 rings around it.
void BuildCap(const MeshRecipe& r, float radius, float y, const glm::vec3& up, int k, MeshBuilder& out) {
  const int n = r.segments;
  const glm::vec3 centre{0.0f, y, 0.0f};
  for (int i = 0; i < n; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(n);
    const float inner = radius / static_cast<float>(k);
    out.Triangle(centre, Ring(inner, a0, y), Ring(inner, a1, y), r.color, up);
    for (int ring = 1; ring < k; ++ring) {
      const float r0 = radius * static_cast<float>(ring) / static_cast<float>(k);
      const float r1 = radius * static_cast<float>(ring + 1) / static_cast<float>(k);
      out.Quad(Ring(r0, a0, y), Ring(r0, a1, y), Ring(r1, a1, y), Ring(r1, a0, y), r.color, up);
    }
  }
}

void BuildCylinder(const MeshRecipe& r, float bottomRadius, float topRadius, MeshBuilder& out) {
  const int n = r.segments;
  const glm::vec3 topCentre{0.0f, r.height, 0.0f};
  for (int i = 0; i < n; ++i) {
    const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(n);
    const glm::vec3 b0 = Ring(bottomRadius, a0, 0.0f);
    const glm::vec3 b1 = Ring(bottomRadius, a1, 0.0f);
    const glm::vec3 side = Ring(1.0f, (a0 + a1) * 0.5f, 0.0f);
    if (topRadius > 0.0f) {
      const glm::vec3 t0 = Ring(topRadius, a0, r.height);
      const glm::vec3 t1 = Ring(topRadius, a1, r.height);
      out.Quad(b0, b1, t1, t0, r.color, side);
    } else {
      out.Triangle(b0, b1, topCentre, r.color, side);
    }
  }
  // The rings are for what moves the top (the sea's waves); a cylinder's underside is never
  // seen, so it stays a plain fan rather than cost the vertex shader thousands of corners.
  // A cone's base is its only cap and keeps them.
  if (topRadius > 0.0f) BuildCap(r, topRadius, r.height, {0, 1, 0}, r.capRings, out);
  BuildCap(r, bottomRadius, 0.0f, {0, -1, 0}, topRadius > 0.0f ? 1 : r.capRings, out);
}

void BuildSphere(const MeshRecipe& r, MeshBuilder& out) {
  const int n = r.segments;
  const int rings = r.rings;
  const glm::vec3 centre{0.0f, r.radius, 0.0f};
  auto point = [&](int ring, int segment) {
    const float lat = kPi * static_cast<float>(ring) / static_cast<float>(rings);
    const float lon = 2.0f * kPi * static_cast<float>(segment) / static_cast<float>(n);
    return centre + r.radius * glm::vec3(std::sin(lat) * std::cos(lon), std::cos(lat),
                                         std::sin(lat) * std::sin(lon));
  };
  for (int j = 0; j < rings; ++j) {
    for (int i = 0; i < n; ++i) {
      const glm::vec3 a = point(j, i), b = point(j, i + 1);
      const glm::vec3 c = point(j + 1, i + 1), d = point(j + 1, i);
      const glm::vec3 outward = (a + b + c + d) * 0.25f - centre;
      if (j == 0)
        out.Triangle(a, c, d, r.color, outward);  // a == b: the north pole
      else if (j == rings - 1)
        out.Triangle(a, b, c, r.color, outward);  // c == d: the south pole
      else
        out.Quad(a, b, c, d, r.color, outward);
    }
  }
}

void BuildPrism(const MeshRecipe& r, MeshBuilder& out) {
  const float hx = r.size.x * 0.5f;
  const float hz = r.size.z * 0.5f;
  const float y = r.size.y;
  const glm::vec3 centre{0.0f, y / 3.0f, 0.0f};
  const glm::vec3 back[3] = {{-hx, 0, -hz}, {hx, 0, -hz}, {0, y, -hz}};
  const glm::vec3 front[3] = {{-hx, 0, hz}, {hx, 0, hz}, {0, y, hz}};
  out.Triangle(back[0], back[1], back[2], r.color, {0, 0, -1});
  out.Triangle(front[0], front[1], front[2], r.color, {0, 0, 1});
  out.Quad(back[0], back[1], front[1], front[0], r.color, {0, -1, 0});
  for (int side = 0; side < 2; ++side) {
    const glm::vec3& foot = side == 0 ? back[0] : back[1];
    const glm::vec3& footFront = side == 0 ? front[0] : front[1];
    const glm::vec3 outward = (foot + back[2]) * 0.5f - centre;
    out.Quad(foot, back[2], front[2], footFront, r.color, glm::vec3(outward.x, outward.y, 0.0f));
  }
}

// The smooth wobble of the island's edge: a few sine waves with seeded phases, periodic in
// the angle so the outline closes, scaled to [-1, 1].
float EdgeWobble(uint32_t seed, float angle) {
  float sum = 0.0f;
  float weight = 0.0f;
  for (uint32_t k = 1; k <= 4; ++k) {
    const float amplitude = 1.0f / static_cast<float>(k);
    const float phase = Noise(seed, 0xED6E, k) * kPi;
    sum += amplitude * std::sin(static_cast<float>(k + 1) * angle + phase);
    weight += amplitude;
  }
  return sum / weight;
}

// The rock band of an island's rim. It is cut into the shore so that the ground never
// ends up lower than the plain slope from the grass to the water would be (whatever stands
// on the shore keeps its feet on it): the grass reaches out in a lip to `top` of the shore's
// width, a faceted rock face drops from there to the slope at `foot`, and the sand runs on
// down to the water as before. Positions are shares of the way from the grass edge (0) to
// the water line (1).
struct CliffBand {
  bool on = false;
  float top = 0.0f;
  float foot = 0.0f;
  float run = 0.0f;  // foot - top
};

CliffBand CliffBandOf(const MeshRecipe& r) {
  CliffBand band;
  if (r.cliffHeight <= 0.0f || r.shoreWidth <= 0.0f) return band;
  // The face drops cliffHeight where the grass edge stands at its usual height.
  const float grassEdge = r.height * 0.75f;
  band.on = true;
  band.foot = std::clamp(r.cliffHeight / grassEdge, 0.1f, 0.8f);
  // About 15 cm of run over the drop, whatever the shore's width: a face, not a slope.
  band.top = std::max(band.foot - 0.15f / r.shoreWidth, band.foot * 0.5f);
  band.run = band.foot - band.top;
  return band;
}

// One segment of the rim from the grass edge (g0, g1) to the water line (w0, w1): the grass
// lip, the rock face in two rows whose middle corners lean in and out, and the sand.
void BuildCliff(const MeshRecipe& r, const CliffBand& band, const glm::vec3& g0,
                const glm::vec3& g1, const glm::vec3& w0, const glm::vec3& w1, int segment,
                const glm::vec3& grass, MeshBuilder& out) {
  const glm::vec3 up{0.0f, 1.0f, 0.0f};
  const auto along = [](const glm::vec3& grassCorner, const glm::vec3& waterCorner, float t) {
    return grassCorner + (waterCorner - grassCorner) * t;
  };
  const auto lift = [](glm::vec3 p, float y) {
    p.y = y;
    return p;
  };
  const uint32_t n = static_cast<uint32_t>(r.segments);
  const uint32_t here = static_cast<uint32_t>(segment) % n;
  const uint32_t next = (here + 1) % n;
  // The face stands a little further out or in at every corner, so its height changes
  // along the rim. The lip stays at the grass edge's height; the foot lies on the old slope.
  const auto footAt = [&](uint32_t corner) {
    return std::clamp(band.foot + 0.1f * Noise(r.seed, 0xC122, corner), band.foot - band.run, 0.9f);
  };
  const float f0 = footAt(here), f1 = footAt(next);
  const glm::vec3 top0 = lift(along(g0, w0, f0 - band.run), g0.y);
  const glm::vec3 top1 = lift(along(g1, w1, f1 - band.run), g1.y);
  const glm::vec3 foot0 = along(g0, w0, f0);
  const glm::vec3 foot1 = along(g1, w1, f1);
  const auto middle = [&](const glm::vec3& top, const glm::vec3& foot, uint32_t corner) {
    const float lean = 0.5f + 0.45f * Noise(r.seed, 0xC11F, corner);
    const float drop = 0.5f + 0.2f * Noise(r.seed, 0xC120, corner);
    glm::vec3 p = top + (foot - top) * lean;
    p.y = top.y + (foot.y - top.y) * drop;
    return p;
  };
  const glm::vec3 mid0 = middle(top0, foot0, here);
  const glm::vec3 mid1 = middle(top1, foot1, next);
  out.Quad(g0, g1, top1, top0, grass, up);
  const glm::vec3 outward{(w0.x + w1.x) * 0.5f, 0.0f, (w0.z + w1.z) * 0.5f};
  // Rock shades from face to face, darker towards its wet foot.
  const float upper = 0.86f + 0.14f * Noise(r.seed, 0xC121, here);
  const float lower = 0.74f + 0.12f * Noise(r.seed, 0xC123, here);
  out.Quad(top0, top1, mid1, mid0, r.cliffColor * upper, outward);
  // The plain shore is two flat triangles folded along g0-w1. The foot's line crosses that
  // fold at `bend`, which takes the fold's own height: the sand below keeps to both
  // triangles' planes exactly, and the rock's lower edge bends with it, so no crack opens.
  const glm::vec2 footSpan{foot1.x - foot0.x, foot1.z - foot0.z};
  const glm::vec2 fold{w1.x - g0.x, w1.z - g0.z};
  const float cross = footSpan.x * fold.y - footSpan.y * fold.x;
  float s = 0.5f;
  if (std::abs(cross) > 1e-9f) {
    const glm::vec2 gap{foot0.x - g0.x, foot0.z - g0.z};
    s = std::clamp((gap.x * footSpan.y - gap.y * footSpan.x) / -cross, 0.0f, 1.0f);
  }
  const glm::vec3 bend = g0 + (w1 - g0) * s;
  out.Triangle(mid0, mid1, bend, r.cliffColor * lower, outward);
  out.Triangle(mid1, foot1, bend, r.cliffColor * lower, outward);
  out.Triangle(mid0, bend, foot0, r.cliffColor * lower, outward);
  const glm::vec3 wetSand = glm::mix(r.sandColor, glm::vec3(1.0f), 0.3f);
  out.Triangle(bend, foot1, w1, r.sandColor, up);
  out.Triangle(foot0, bend, w1, wetSand, up);
  out.Triangle(foot0, w1, w0, wetSand, up);
}

void BuildIsland(const MeshRecipe& r, MeshBuilder& out) {
  const int n = r.segments;
  const int rings = r.rings;
  // Ring 0 is the centre, rings 1 .. rings-1 carry grass, ring `rings` is the water line;
  // the last band (rings-1 to rings) is the sand.
  std::vector<glm::vec3> grid(static_cast<size_t>((rings + 1) * n));
  auto at = [&](int ring, int segment) -> glm::vec3& {
    return grid[static_cast<size_t>(ring * n + (segment % n))];
  };
  for (int i = 0; i < n; ++i) {
    const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float edge = IslandEdgeRadius(r, angle);
    const float grassEdge = std::max(edge - r.shoreWidth, edge * 0.25f);
    for (int j = 0; j <= rings; ++j) {
      float radius;
      float y;
      if (j < rings) {
        radius = grassEdge * static_cast<float>(j) / static_cast<float>(rings - 1);
        const float bump = j == 0 ? 0.0f : 0.12f * Noise(r.seed, static_cast<uint32_t>(j),
                                                       static_cast<uint32_t>(i));
        // The grass rounds off a little towards the shore.
        const float t = static_cast<float>(j) / static_cast<float>(rings - 1);
        y = r.height * (1.0f - 0.25f * t * t + bump);
      } else {
        radius = edge;
        y = 0.0f;
      }
      at(j, i) = Ring(radius, angle, y);
    }
  }
  const glm::vec3 up{0.0f, 1.0f, 0.0f};
  const glm::vec3 centre{0.0f, r.height, 0.0f};
  // Grass in broad lighter and darker patches (smooth noise over the disc), so a lawn of
  // flat faces does not read as one flat colour from afar.
  const glm::vec3 darkGrass = r.grassColor * glm::vec3(0.72f, 0.84f, 0.62f);
  const auto grassAt = [&](int ring, int segment) {
    const float angle = 2.0f * kPi * (static_cast<float>(segment) + 0.5f) / static_cast<float>(n);
    const float patch = 0.5f + 0.5f * std::sin(angle * 3.0f + static_cast<float>(ring) * 1.7f +
                                                Noise(r.seed, 0x6A55, 0) * kPi) *
                                       std::cos(angle * 2.0f - static_cast<float>(ring) * 0.9f);
    return glm::mix(r.grassColor, darkGrass, patch * 0.8f);
  };
  // The sand's foot, where the sea laps, is wet and foamy.
  const glm::vec3 wetSand = glm::mix(r.sandColor, glm::vec3(1.0f), 0.3f);
  const CliffBand cliff = CliffBandOf(r);
  std::vector<size_t> segmentStart(static_cast<size_t>(n) + 1, 0);  // its first triangle
  for (int i = 0; i < n; ++i) {
    segmentStart[static_cast<size_t>(i)] = out.Triangles();
    out.Triangle(centre, at(1, i), at(1, i + 1), grassAt(0, i), up);
    for (int j = 1; j < rings; ++j) {
      if (j == rings - 1 && cliff.on) {
        BuildCliff(r, cliff, at(j, i), at(j, i + 1), at(j + 1, i), at(j + 1, i + 1), i,
                   grassAt(j, i), out);
      } else if (j == rings - 1) {
        out.Triangle(at(j, i), at(j, i + 1), at(j + 1, i + 1), r.sandColor, up);
        out.Triangle(at(j, i), at(j + 1, i + 1), at(j + 1, i), wetSand, up);
      } else {
        out.Quad(at(j, i), at(j, i + 1), at(j + 1, i + 1), at(j + 1, i), grassAt(j, i), up);
      }
    }
    // The skirt below the water line, flaring out like a sea bed, so the island has some
    // body seen from low angles or through shallow water.
    const glm::vec3& e0 = at(rings, i);
    const glm::vec3& e1 = at(rings, i + 1);
    const glm::vec3 d0{e0.x * 1.1f, -r.depth, e0.z * 1.1f};
    const glm::vec3 d1{e1.x * 1.1f, -r.depth, e1.z * 1.1f};
    const glm::vec3 outward{(e0.x + e1.x) * 0.5f, 0.0f, (e0.z + e1.z) * 0.5f};
    out.Quad(e0, e1, d1, d0, r.sideColor, outward);
  }
  segmentStart[static_cast<size_t>(n)] = out.Triangles();
  // The ground's own height under a scattered piece: the wedge its angle falls in and the
  // wedges beside it (a piece near a wedge's side may stand over the next one).
  const auto groundAt = [&](float angle, float radius, float& height) {
    const int wedge = static_cast<int>(std::floor(angle / (2.0f * kPi) * static_cast<float>(n)));
    bool found = false;
    for (int k = -1; k <= 1; ++k) {
      const size_t w = static_cast<size_t>(((wedge + k) % n + n) % n);
      float y = 0.0f;
      if (out.HeightAt(radius * std::cos(angle), radius * std::sin(angle), segmentStart[w],
                       segmentStart[w + 1], y) &&
          (!found || y > height)) {
        height = y;
        found = true;
      }
    }
    return found;
  };
  // Tufts on the grass and pebbles on the sand: small three-sided pyramids whose base sinks a
  // little into the ground, so the bumps of the surface never leave one hovering.
  const glm::vec3 tuftColor = r.grassColor * glm::vec3(0.62f, 0.8f, 0.5f);
  const glm::vec3 pebbleColor = glm::mix(r.sideColor, glm::vec3(0.55f), 0.5f);
  for (int k = 0; k < r.scatter; ++k) {
    const auto u = static_cast<uint32_t>(k);
    const float angle = kPi * (1.0f + Noise(r.seed, 0x7F0F, u));
    const float edge = IslandEdgeRadius(r, angle);
    const float grassEdge = std::max(edge - r.shoreWidth, edge * 0.25f);
    const bool pebble = k % 3 == 2;
    float radius, ground, size, height;
    if (pebble) {
      float along = 0.35f + 0.25f * (0.5f + 0.5f * Noise(r.seed, 0x9EB1, u));
      // Below a cliff they lie on the sand at its foot.
      if (cliff.on) {
        const float sand = std::min(cliff.foot + 0.1f, 0.9f);  // past the furthest foot
        along = sand + (1.0f - sand) * (along - 0.2f);
      }
      radius = grassEdge + (edge - grassEdge) * along;
      ground = r.height * 0.75f * (1.0f - along);
      size = 0.09f + 0.05f * (0.5f + 0.5f * Noise(r.seed, 0x51CE, u));
      height = size * 0.8f;
    } else {
      const float t = std::sqrt(0.5f + 0.5f * Noise(r.seed, 0x3A11, u)) * 0.95f;
      radius = grassEdge * t;
      ground = r.height * (1.0f - 0.25f * t * t);
      size = 0.07f + 0.04f * (0.5f + 0.5f * Noise(r.seed, 0x51CE, u));
      height = size * 1.3f;
    }
    groundAt(angle, radius, ground);  // the estimate above stays where nothing is found
    const glm::vec3 foot = Ring(radius, angle, ground - r.height * 0.06f);
    const glm::vec3 tip = foot + glm::vec3(0.0f, height + r.height * 0.06f, 0.0f);
    const float turn = Noise(r.seed, 0x70A1, u) * kPi;
    glm::vec3 corners[3];
    for (int c = 0; c < 3; ++c)
      corners[c] = foot + Ring(size, turn + 2.0f * kPi * static_cast<float>(c) / 3.0f, 0.0f);
    const glm::vec3& color = pebble ? pebbleColor : tuftColor;
    for (int c = 0; c < 3; ++c) {
      const glm::vec3& a = corners[c];
      const glm::vec3& b = corners[(c + 1) % 3];
      const glm::vec3 outward = (a + b) * 0.5f - foot + glm::vec3(0.0f, 0.01f, 0.0f);
      out.Triangle(a, b, tip, color, outward);
    }
  }
}

// The recipe with every parameter moved into its allowed range.
MeshRecipe Clamped(const MeshRecipe& in) {
  MeshRecipe r = in;
  r.size = glm::max(r.size, glm::vec3(kMinSize));
  r.radius = std::max(r.radius, kMinSize);
  r.topRadius = r.topRadius < 0.0f ? r.radius : r.topRadius;
  r.height = std::max(r.height, kMinSize);
  r.segments = std::clamp(r.segments, 3, 256);
  r.rings = std::clamp(r.rings, 2, 128);
  r.capRings = std::clamp(r.capRings, 1, 64);
  r.scatter = std::clamp(r.scatter, 0, 2000);
  r.shoreWidth = std::max(r.shoreWidth, 0.0f);
  r.depth = std::max(r.depth, kMinSize);
  r.noise = std::clamp(r.noise, 0.0f, 0.5f);
  r.jitter = std::clamp(r.jitter, 0.0f, 0.5f);
  r.cliffHeight = std::clamp(r.cliffHeight, 0.0f, r.height * 0.6f);
  return r;
}

}  // namespace

// ---- shape names ----

namespace {
constexpr std::array<std::pair<MeshShape, const char*>, 6> kShapeNames{{
    {MeshShape::Box, "box"},
    {MeshShape::Cylinder, "cylinder"},
    {MeshShape::Cone, "cone"},
    {MeshShape::Sphere, "sphere"},
    {MeshShape::Prism, "prism"},
    {MeshShape::Island, "island"},
}};
}  // namespace

bool ParseMeshShape(std::string_view name, MeshShape& out) {
  for (const auto& [shape, text] : kShapeNames) {
    if (name == text) {
      out = shape;
      return true;
    }
  }
  return false;
}

const char* MeshShapeName(MeshShape shape) {
  for (const auto& [s, text] : kShapeNames)
    if (s == shape) return text;
  return "box";
}

// ---- recipes ----

std::string MeshRecipe::Key() const {
  const MeshRecipe r = Clamped(*this);
  auto color = [](const glm::vec3& c) { return fmt::format("{},{},{}", c.r, c.g, c.b); };
  std::string key = fmt::format("{} j{} s{}", MeshShapeName(r.shape), r.jitter,
                                r.jitter > 0.0f ? r.seed : 0u);
  switch (r.shape) {
    case MeshShape::Box:
    case MeshShape::Prism:
      key += fmt::format(" {},{},{} c{}", r.size.x, r.size.y, r.size.z, color(r.color));
      break;
    case MeshShape::Cylinder:
      key += fmt::format(" r{} t{} h{} n{} k{} c{}", r.radius, r.topRadius, r.height, r.segments,
                         r.capRings, color(r.color));
      break;
    case MeshShape::Cone:
      key += fmt::format(" r{} h{} n{} k{} c{}", r.radius, r.height, r.segments, r.capRings,
                         color(r.color));
      break;
    case MeshShape::Sphere:
      key += fmt::format(" r{} n{} k{} c{}", r.radius, r.segments, r.rings, color(r.color));
      break;
    case MeshShape::Island:
      key += fmt::format(" r{} h{} w{} d{} n{} k{} z{} seed{} g{} s{} e{}", r.radius, r.height,
                         r.shoreWidth, r.depth, r.segments, r.rings, r.noise, r.seed,
                         color(r.grassColor), color(r.sandColor), color(r.sideColor));
      if (r.scatter > 0) key += fmt::format(" t{}", r.scatter);
      if (r.cliffHeight > 0.0f) key += fmt::format(" cliff{} c{}", r.cliffHeight, color(r.cliffColor));
      break;
  }
  return key;
}

size_t ExpectedTriangleCount(const MeshRecipe& recipe) {
  const MeshRecipe r = Clamped(recipe);
  const size_t n = static_cast<size_t>(r.segments);
  switch (r.shape) {
    case MeshShape::Box: return 12;
    case MeshShape::Cylinder:
    case MeshShape::Cone: {
      const size_t cap = n * static_cast<size_t>(2 * r.capRings - 1);
      const bool pointed = r.shape == MeshShape::Cone || r.topRadius <= 0.0f;
      return pointed ? n + cap : 2 * n + cap + n;  // the underside is a plain fan
    }
    case MeshShape::Sphere: return 2 * n * static_cast<size_t>(r.rings - 1);
    case MeshShape::Prism: return 8;
    case MeshShape::Island:
      // A cliff adds its grass lip, two rows of rock and a bent sand to every segment.
      return n * static_cast<size_t>(2 * r.rings + 1) + 3 * static_cast<size_t>(r.scatter) +
             (CliffBandOf(r).on ? 8 * n : 0);
  }
  return 0;
}

float IslandEdgeRadius(const MeshRecipe& recipe, float angle) {
  const MeshRecipe r = Clamped(recipe);
  return r.radius * (1.0f + r.noise * EdgeWobble(r.seed, angle));
}

MeshRecipe DefaultRecipe(MeshShape shape) {
  MeshRecipe r;
  r.shape = shape;
  switch (shape) {
    case MeshShape::Box:
    case MeshShape::Prism:
      break;
    case MeshShape::Cylinder:
    case MeshShape::Cone:
      r.segments = 8;
      break;
    case MeshShape::Sphere:
      r.segments = 8;
      r.rings = 6;
      break;
    case MeshShape::Island:
      r.radius = 10.0f;
      r.height = 0.8f;
      r.segments = 40;
      r.rings = 5;
      r.jitter = 0.06f;
      break;
  }
  return r;
}

MeshData BuildMesh(const MeshRecipe& recipe) {
  const MeshRecipe r = Clamped(recipe);
  MeshBuilder builder(r, ExpectedTriangleCount(r));
  switch (r.shape) {
    case MeshShape::Box: BuildBox(r, builder); break;
    case MeshShape::Cylinder: BuildCylinder(r, r.radius, r.topRadius, builder); break;
    case MeshShape::Cone: BuildCylinder(r, r.radius, 0.0f, builder); break;
    case MeshShape::Sphere: BuildSphere(r, builder); break;
    case MeshShape::Prism: BuildPrism(r, builder); break;
    case MeshShape::Island: BuildIsland(r, builder); break;
  }
  return builder.Finish();
}

}  // namespace engine
