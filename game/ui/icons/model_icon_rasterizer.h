// model_icon_rasterizer.h - draws low-poly meshes into a small RGBA picture on the CPU.
//
//   game::ModelIconRasterizer rasterizer;
//   rasterizer.AddMesh(mesh.data, modelMatrix);         // the recipe meshes the renderer builds
//   std::vector<uint8_t> rgba;
//   rasterizer.Render(128, game::IconView{}, game::IconLight{}, rgba);
//
// A row's icon is the thing it buys, so it is drawn from the same meshes the island shows,
// with their vertex colours and the renderer's light (sun plus ambient, lit in linear space,
// then the same 1/2.2 curve). It runs on the CPU so that headless runs, the browser and a
// machine with no GPU make the very same icons; a 128 px icon is a few hundred triangles and
// takes a millisecond or two.
//
// The view is orthographic from a 3/4 angle (yaw around y, then pitch down), framed to the
// meshes' projected bounds unless `fit` is off; the background is transparent. Edges are
// supersampled (`supersample` squared samples a pixel) and, when `outline` is above 0, the
// silhouette gets a dark rim that many pixels wide so the icon reads on the navy cards.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
struct MeshData;
}

namespace game {

struct IconView {
  float yawDegrees = 35.0f;    // turn of the model about y, before the pitch
  float pitchDegrees = 28.0f;  // how far the camera looks down
  bool fit = true;             // frame the meshes' projected bounds
  glm::vec2 centre{0.0f};      // without fit: view-plane point at the picture's centre
  float halfExtent = 1.0f;     // without fit: half the picture's side in world units
  float margin = 0.08f;        // with fit: free border, a fraction of the side
  int supersample = 3;         // samples along each side of a pixel, 1..4
  float outline = 1.5f;        // silhouette rim in pixels, 0: none
  glm::vec3 outlineColor{0.08f, 0.11f, 0.15f};  // display colour
};

struct IconLight {
  glm::vec3 sunDirection = glm::normalize(glm::vec3(-0.5f, -1.0f, -0.6f));  // light travels along
  glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
  glm::vec3 ambientColor{0.5f, 0.55f, 0.62f};
};

class ModelIconRasterizer {
 public:
  // Forgets the meshes (the buffers keep their memory for the next icon).
  void Clear() { items_.clear(); }
  // The mesh is read, not copied: it must outlive Render. `tint` multiplies its colours
  // (linear), as a MeshRenderer's tint does.
  void AddMesh(const engine::MeshData& mesh, const glm::mat4& model, const glm::vec4& tint = glm::vec4(1.0f));
  bool Empty() const { return items_.empty(); }

  // size x size RGBA8, straight alpha, rows top to bottom, into `rgba` (resized). A picture
  // with no meshes is fully transparent.
  void Render(int size, const IconView& view, const IconLight& light, std::vector<uint8_t>& rgba);

 private:
  struct Item {
    const engine::MeshData* mesh;
    glm::mat4 model;
    glm::vec4 tint;
  };
  struct Sample {
    float depth;    // larger is nearer; -inf: empty
    glm::vec3 color;  // display colour
  };
  void Rasterize(const glm::mat4& viewMatrix, const glm::mat4& toPixels, const IconLight& light, int side);

  std::vector<Item> items_;
  std::vector<Sample> samples_;  // side * side of the supersampled picture
  std::vector<float> alpha_;     // size * size coverage before the outline
};

}  // namespace game
