/*
 * Draws meshes into a small RGBA picture on the CPU, with a depth buffer, flat sunlight and a soft
 * outline. AddMesh collects items; Render frames them, has Rasterize fill samples_ at a multiple
 * of the picture's size, averages those down and lays the outline beneath. samples_ and alpha_ are
 * rewritten by each Render, while the items stay until cleared.
 */
#include "game/ui/icons/model_icon_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.h"

namespace game {

namespace {

// Below every finite depth, so the first triangle on a sample wins; it also marks samples nothing
// covered.
constexpr float kEmpty = -std::numeric_limits<float>::infinity();

// Red is the lowest byte: 0x000000ff gives (1, 0, 0). The top byte is ignored.
glm::vec3 UnpackColor(uint32_t rgba) {
  return glm::vec3(rgba & 0xff, (rgba >> 8) & 0xff, (rgba >> 16) & 0xff) / 255.0f;
}

// Yaw is applied first, about the model's upright axis, then pitch tilts the result. A positive
// pitch turns the top toward the viewer.
glm::mat4 ViewMatrix(const IconView& view) {
  const glm::mat4 pitch = glm::rotate(glm::mat4(1.0f), glm::radians(view.pitchDegrees), glm::vec3(1, 0, 0));
  return glm::rotate(pitch, glm::radians(view.yawDegrees), glm::vec3(0, 1, 0));
}

// Twice the signed area of the triangle a, b, p: zero on the line through a and b, with opposite
// signs on its two sides.
float EdgeFunction(const glm::vec2& a, const glm::vec2& b, const glm::vec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

// Only the mesh's address is kept, so it must stay alive and in place until the last Render that
// uses it.
void ModelIconRasterizer::AddMesh(const engine::MeshData& mesh, const glm::mat4& model, const glm::vec4& tint) {
  items_.push_back({&mesh, model, tint});
}

void ModelIconRasterizer::Render(int size, const IconView& view, const IconLight& light, std::vector<uint8_t>& rgba) {
  size = std::max(size, 1);
  const int supersample = std::clamp(view.supersample, 1, 4);
  const int side = size * supersample;
  const glm::mat4 viewMatrix = ViewMatrix(view);

  // Framing: the view-plane square the picture shows.
  glm::vec2 centre = view.centre;
  float halfExtent = std::max(view.halfExtent, 1e-4f);
  if (view.fit) {
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Item& item : items_) {
      const glm::mat4 toView = viewMatrix * item.model;
      for (const engine::MeshVertex& vertex : item.mesh->vertices) {
        const glm::vec2 p(toView * glm::vec4(vertex.position, 1.0f));
        low = glm::min(low, p);
        high = glm::max(high, p);
      }
    }
    // Without a vertex `low` stays above `high`, and the view's own centre and extent are used.
    if (low.x <= high.x) {
      centre = (low + high) * 0.5f;
      const float margin = std::clamp(view.margin, 0.0f, 0.45f);
      // The margin is a share of the picture on each side. A model 2 units wide with margin 0.1
      // gets 1 / 0.8 = 1.25 and so fills 80% of the width. The clamp to 0.45 keeps the divisor at
      // 0.1 or more.
      halfExtent = std::max(std::max(high.x - low.x, high.y - low.y) * 0.5f / (1.0f - 2.0f * margin), 1e-4f);
    }
  }
  const float scale = side * 0.5f / halfExtent;
  glm::mat4 toPixels(1.0f);  // view plane -> supersampled pixels, y down
  toPixels[0][0] = scale;
  toPixels[1][1] = -scale;
  // Places `centre` in the middle of the picture. z passes through unchanged, so depth stays in
  // view units.
  toPixels[3] = glm::vec4(side * 0.5f - centre.x * scale, side * 0.5f + centre.y * scale, 0.0f, 1.0f);

  samples_.assign(static_cast<size_t>(side) * side, Sample{kEmpty, glm::vec3(0.0f)});
  Rasterize(viewMatrix, toPixels, light, side);

  // Down to the picture: colour averaged over the covered samples, alpha their share.
  const size_t pixels = static_cast<size_t>(size) * size;
  rgba.resize(pixels * 4);
  alpha_.assign(pixels, 0.0f);
  const float perPixel = 1.0f / (supersample * supersample);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      glm::vec3 sum(0.0f);
      int covered = 0;
      for (int sy = 0; sy < supersample; ++sy)
        for (int sx = 0; sx < supersample; ++sx) {
          const Sample& s = samples_[static_cast<size_t>(y * supersample + sy) * side + (x * supersample + sx)];
          if (s.depth == kEmpty) continue;
          sum += s.color;
          ++covered;
        }
      const size_t i = static_cast<size_t>(y) * size + x;
      const glm::vec3 color = covered ? sum / static_cast<float>(covered) : glm::vec3(0.0f);
      // Empty samples lower the alpha but do not darken the colour: one of four covered gives
      // alpha 0.25, stored as 64, with that sample's full colour.
      alpha_[i] = covered * perPixel;
      for (int k = 0; k < 3; ++k) rgba[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(color[k], 0.0f, 1.0f) * 255.0f));
      rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(alpha_[i] * 255.0f));
    }

  // The dark rim: the picture laid over its own silhouette grown by `outline` pixels.
  if (view.outline <= 0.0f) return;
  const int reach = static_cast<int>(std::ceil(view.outline));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const size_t i = static_cast<size_t>(y) * size + x;
      const float own = alpha_[i];
      // Fully covered pixels hide the rim beneath them.
      if (own >= 1.0f) continue;
      float rim = 0.0f;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
          // Full weight near the pixel, fading over the last one: with outline 2, a neighbour 1
          // away weighs 1, one 2 away 0.5, and the corner at 2.83 nothing. Reading alpha_, which
          // this pass does not change, keeps the rim from growing out of itself.
          const float weight = std::clamp(view.outline + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
          rim = std::max(rim, alpha_[static_cast<size_t>(ny) * size + nx] * weight);
        }
      const float alpha = own + rim * (1.0f - own);
      if (alpha <= 0.0f) continue;
      for (int k = 0; k < 3; ++k) {
        const float mine = rgba[i * 4 + k] / 255.0f;
        // The picture over the rim, divided by the joint alpha because the colour is stored
        // unmultiplied. With own 0.5 and rim 1 it is half of each at alpha 1.
        const float c = (mine * own + view.outlineColor[k] * rim * (1.0f - own)) / alpha;
        rgba[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
      }
      rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    }
}

void ModelIconRasterizer::Rasterize(const glm::mat4& viewMatrix, const glm::mat4& toPixels, const IconLight& light,
                                    int side) {
  const glm::vec3 towardSun = -glm::normalize(light.sunDirection);
  for (const Item& item : items_) {
    const glm::mat4 toView = viewMatrix * item.model;
    const glm::mat4 toScreen = toPixels * toView;
    // The inverse transpose keeps normals at right angles to their faces under uneven scale. Light
    // is worked out in world space, so turning the view does not move the sun.
    const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(item.model)));
    const std::vector<engine::MeshVertex>& vertices = item.mesh->vertices;
    // Every three vertices in a row form a triangle; one or two left over are ignored.
    for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
      glm::vec3 screen[3];
      for (int k = 0; k < 3; ++k) screen[k] = glm::vec3(toScreen * glm::vec4(vertices[t + k].position, 1.0f));
      // y points down on screen, so a face turned to the viewer winds clockwise here.
      const float area = EdgeFunction(glm::vec2(screen[0]), glm::vec2(screen[1]), glm::vec2(screen[2]));
      // Drops faces turned away and those seen edge-on, which also keeps the division by `area`
      // below from meeting zero.
      if (area >= 0.0f) continue;

      // One normal and one averaged colour serve the whole triangle, for a faceted look.
      const glm::vec3 normal = glm::normalize(normalToWorld * vertices[t].normal);
      const glm::vec3 base = (UnpackColor(vertices[t].color) + UnpackColor(vertices[t + 1].color) +
                              UnpackColor(vertices[t + 2].color)) / 3.0f;
      const glm::vec3 lit = base * glm::vec3(item.tint) *
                            (light.ambientColor + light.sunColor * std::max(glm::dot(normal, towardSun), 0.0f));
      const glm::vec3 color = glm::pow(glm::max(lit, glm::vec3(0.0f)), glm::vec3(1.0f / 2.2f));

      const float minX = std::min({screen[0].x, screen[1].x, screen[2].x});
      const float maxX = std::max({screen[0].x, screen[1].x, screen[2].x});
      const float minY = std::min({screen[0].y, screen[1].y, screen[2].y});
      const float maxY = std::max({screen[0].y, screen[1].y, screen[2].y});
      // Cut to the picture, so a triangle wholly outside gives an empty range.
      const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(side - 1, static_cast<int>(std::ceil(maxX)));
      const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(side - 1, static_cast<int>(std::ceil(maxY)));
      const glm::vec2 a(screen[0]), b(screen[1]), c(screen[2]);
      const float inverseArea = 1.0f / area;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const glm::vec2 p(x + 0.5f, y + 0.5f);
          const float w0 = EdgeFunction(b, c, p) * inverseArea;
          const float w1 = EdgeFunction(c, a, p) * inverseArea;
          const float w2 = EdgeFunction(a, b, p) * inverseArea;
          // `area` is negative, so dividing by it makes all three weights positive inside. They
          // sum to 1 and blend the corner depths; a zero weight counts as inside, which leaves no
          // gap along shared edges.
          if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
          const float depth = w0 * screen[0].z + w1 * screen[1].z + w2 * screen[2].z;
          Sample& sample = samples_[static_cast<size_t>(y) * side + x];
          // Larger z is nearer the viewer; on a tie the triangle drawn first stays.
          if (depth <= sample.depth) continue;
          sample.depth = depth;
          sample.color = color;
        }
    }
  }
}

}  // namespace game
