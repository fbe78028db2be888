// draw_list.h - what the UI hands to the renderer each frame.
//
// The UI toolkit (UiSystem, ui_system.h) lays out its control tree and batches it into one
// list of triangles in screen pixels (origin top-left, y down, canvasSize = the window's
// size), grouped into commands that share a texture and a clip rectangle. The renderer draws
// the commands in order with straight (not premultiplied) alpha blending, scissored to each
// command's clip. Textures are owned by the UI and described by UiTexture records; the
// renderer uploads one again whenever its version changes. The null renderer ignores it all.
//
// Texture ids:
//   0  a 1x1 white texel the renderer provides (flat shapes of other producers)
//   1  the UI's glyph atlas: alphaOnly; each texel is coverage, so the drawn colour is the
//      vertex colour with its alpha times the texel. Flat and rounded shapes draw from it
//      too (it holds opaque texels and a disc), so text and panels share commands.
//   2  the UI's sprite atlas: RGBA8, the texel times the vertex colour
// Every texture a command uses is listed in `textures`.
// A vertex whose uv is kSolidUv on a coverage texture is fully covered: the renderer need not
// read the texture there (the inside of panels and cards is most of the UI's pixels, and a
// software rasteriser pays dearly for every filtered read).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

inline constexpr glm::vec2 kSolidUv{-1.0f, -1.0f};

struct UiVertex {
  glm::vec2 position;  // canvas pixels
  glm::vec2 uv;        // texture coordinates in 0..1
  uint32_t color;      // RGBA8, red in the lowest byte
};

// Texture 0 is a 1x1 white texel (see above); other ids are UiTexture::id.
struct UiDrawCommand {
  uint32_t texture = 0;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  glm::vec4 clip{0.0f, 0.0f, 1e9f, 1e9f};  // x, y, width, height in canvas pixels
};

struct UiTexture {
  uint32_t id = 0;
  int width = 0;
  int height = 0;
  bool alphaOnly = false;        // one byte a texel (the glyph atlas); else RGBA8
  std::vector<uint8_t> pixels;   // width * height * (alphaOnly ? 1 : 4)
  uint64_t version = 0;          // bumped whenever pixels change
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;
  std::vector<const UiTexture*> textures;  // every texture the commands use, for uploads
  glm::vec2 canvasSize{0.0f};              // the window size the list was built for

  // Keeps the capacity, so a steady frame allocates nothing.
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    textures.clear();
  }
};

inline uint32_t PackColor(const glm::vec4& c) {
  auto channel = [](float v) {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return channel(c.r) | (channel(c.g) << 8) | (channel(c.b) << 16) | (channel(c.a) << 24);
}

}  // namespace engine
