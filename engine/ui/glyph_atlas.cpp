/*
 * Packs bitmaps into shelves, rows that fill from left to right and stack downwards. Allocate asks
 * TryPlace for a spot and calls Grow until one is found or the side limit is reached; the texels
 * are then filled through Write or PixelsAt. A pointer from PixelsAt holds only until the next
 * Allocate or Reset, because both can replace the pixel buffer.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// The floor of 128 leaves room for the fixed pieces without growing: with padding their shelves
// take 6 and 66 rows, 72 in all.
GlyphAtlas::GlyphAtlas(int initialSize, int maxSize)
    : maxSize_(std::max(maxSize, 128)), initialSize_(std::clamp(initialSize, 128, std::max(maxSize, 128))) {
  texture_.id = kTextureId;
  texture_.alphaOnly = true;
  Reset();
  // Reset() has already counted one generation, so this makes a new atlas start at 0.
  generation_ = 0;
}

void GlyphAtlas::Reset() {
  texture_.width = initialSize_;
  texture_.height = initialSize_;
  texture_.pixels.assign(static_cast<size_t>(initialSize_) * initialSize_, 0);
  ++texture_.version;
  shelves_.clear();
  nextShelfY_ = 0;
  full_ = false;
  ++generation_;
  AddFixedPieces();
}

void GlyphAtlas::AddFixedPieces() {
  AtlasRegion white;
  Allocate(4, 4, white);
  uint8_t* p = PixelsAt(white);
  for (int y = 0; y < 4; ++y) std::memset(p + static_cast<size_t>(y) * Width(), 255, 4);
  whiteTexel_ = {white.x + 2.0f, white.y + 2.0f};

  const int size = kDiscRadius * 2;
  Allocate(size, size, disc_);
  uint8_t* d = PixelsAt(disc_);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = x + 0.5f - kDiscRadius, dy = y + 0.5f - kDiscRadius;
      // Coverage falls from 1 to 0 over one texel across the edge: a texel centre 31.5 from the
      // middle gives 1, 32 gives 0.5 and 32.5 gives 0.
      const float coverage = std::clamp(kDiscRadius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      d[static_cast<size_t>(y) * Width() + x] = static_cast<uint8_t>(coverage * 255.0f + 0.5f);
    }
  MarkChanged();
}

bool GlyphAtlas::Allocate(int width, int height, AtlasRegion& out) {
  // An empty request succeeds and takes no space, so a blank glyph never marks the atlas full.
  if (width <= 0 || height <= 0) {
    out = {0, 0, 0, 0};
    return true;
  }
  if (width + 2 * kPadding > maxSize_ || height + 2 * kPadding > maxSize_) {
    full_ = true;
    return false;
  }
  while (!TryPlace(width, height, out))
    if (!Grow()) {
      full_ = true;
      return false;
    }
  return true;
}

bool GlyphAtlas::TryPlace(int width, int height, AtlasRegion& out) {
  const int w = width + kPadding * 2, h = height + kPadding * 2;
  // The best shelf is the lowest one tall enough, so small glyphs don't waste tall rows.
  Shelf* best = nullptr;
  for (Shelf& shelf : shelves_)
    if (shelf.height >= h && shelf.x + w <= texture_.width && (!best || shelf.height < best->height))
      best = &shelf;
  // A shelf over twice the needed height is passed up while a new one fits below: for h = 12 a
  // 66-row shelf is left alone, but it is used once the rows run out.
  if (best && best->height > h * 2 && nextShelfY_ + h <= texture_.height) best = nullptr;
  if (!best) {
    if (nextShelfY_ + h > texture_.height || w > texture_.width) return false;
    shelves_.push_back({nextShelfY_, h, 0});
    nextShelfY_ += h;
    best = &shelves_.back();
  }
  out = {best->x + kPadding, best->y + kPadding, width, height};
  best->x += w;
  return true;
}

bool GlyphAtlas::Grow() {
  const int oldWidth = texture_.width, oldHeight = texture_.height;
  int newWidth = oldWidth, newHeight = oldHeight;
  // Height doubles first, then width: 512x512, 512x1024, 1024x1024.
  if (oldHeight <= oldWidth && oldHeight < maxSize_) {
    newHeight = std::min(oldHeight * 2, maxSize_);
  } else if (oldWidth < maxSize_) {
    newWidth = std::min(oldWidth * 2, maxSize_);
  } else {
    return false;
  }
  // Rows are copied one at a time because a new width changes where each row starts.
  std::vector<uint8_t> pixels(static_cast<size_t>(newWidth) * newHeight, 0);
  for (int y = 0; y < oldHeight; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * newWidth,
                texture_.pixels.data() + static_cast<size_t>(y) * oldWidth, oldWidth);
  texture_.pixels.swap(pixels);
  texture_.width = newWidth;
  texture_.height = newHeight;
  ++texture_.version;
  return true;
}

uint8_t* GlyphAtlas::PixelsAt(const AtlasRegion& region) {
  return texture_.pixels.data() + static_cast<size_t>(region.y) * texture_.width + region.x;
}

void GlyphAtlas::Write(const AtlasRegion& region, const uint8_t* source, int sourceStride) {
  uint8_t* target = PixelsAt(region);
  for (int y = 0; y < region.height; ++y)
    std::memcpy(target + static_cast<size_t>(y) * texture_.width, source + static_cast<size_t>(y) * sourceStride,
                region.width);
  MarkChanged();
}

}  // namespace engine
