// glyph_atlas.h - the one-channel texture that holds every baked glyph and the flat shapes.
//
// The atlas is a UiTexture with one alpha byte a texel (texture id kTextureId). Besides the
// glyphs it keeps two fixed pieces at the top-left, so that flat rectangles, rounded
// rectangles and text all draw from one texture and batch into one command:
//   - a block of opaque texels (WhiteUv), for flat shapes;
//   - an anti-aliased disc of radius kDiscRadius texels (Disc), sliced into rounded corners.
// Space is handed out in shelves. When it runs out the texture grows (doubling, up to
// kMaxSize on a side) and keeps every texel where it was; regions are in texels, so nothing
// that already holds a region has to change. When even the largest atlas is full, Allocate
// fails and Full() reads true: the owner calls Reset() before the next frame, which throws
// the glyphs away (Generation() changes, so cached text lays itself out again).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/draw_list.h"

namespace engine {

struct AtlasRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class GlyphAtlas {
 public:
  static constexpr uint32_t kTextureId = 1;
  static constexpr int kInitialSize = 512;
  static constexpr int kMaxSize = 4096;
  static constexpr int kDiscRadius = 32;
  static constexpr int kPadding = 1;  // empty texels around each region, against bleeding

  explicit GlyphAtlas(int initialSize = kInitialSize, int maxSize = kMaxSize);

  // Reserves width x height texels. False (and Full() true) when the atlas can't grow more.
  bool Allocate(int width, int height, AtlasRegion& out);
  // Copies a width x height block of alpha bytes (rows `sourceStride` apart) into a region
  // and bumps the texture version.
  void Write(const AtlasRegion& region, const uint8_t* source, int sourceStride);
  // The first texel of a region, for writers that fill it in place (rows Width() apart).
  // Call MarkChanged() afterwards.
  uint8_t* PixelsAt(const AtlasRegion& region);
  void MarkChanged() { ++texture_.version; }

  const UiTexture& Texture() const { return texture_; }
  int Width() const { return texture_.width; }
  int Height() const { return texture_.height; }
  glm::vec2 TexelToUv() const { return {1.0f / texture_.width, 1.0f / texture_.height}; }
  // Texel coordinates (not normalised) of the middle of the opaque block.
  glm::vec2 WhiteTexel() const { return whiteTexel_; }
  const AtlasRegion& Disc() const { return disc_; }

  bool Full() const { return full_; }
  void Reset();
  uint64_t Generation() const { return generation_; }

 private:
  struct Shelf {
    int y;       // top
    int height;
    int x;       // next free column
  };

  bool TryPlace(int width, int height, AtlasRegion& out);
  bool Grow();
  void AddFixedPieces();

  UiTexture texture_;
  std::vector<Shelf> shelves_;
  int nextShelfY_ = 0;
  int maxSize_;
  int initialSize_;
  glm::vec2 whiteTexel_{0.0f};
  AtlasRegion disc_;
  bool full_ = false;
  uint64_t generation_ = 0;
};

}  // namespace engine
