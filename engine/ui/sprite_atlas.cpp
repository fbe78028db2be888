/*
 * Packs named pictures into one growing texture, in horizontal shelves filled from left to right.
 * Add asks Place for a free slot, calls Grow until one is found, copies the pixels with Blit and
 * only then records the name, so a failed Add leaves the map as it was. Grow and Blit both raise
 * the texture version, which tells users of the texture that its pixels or size changed.
 */
#include "engine/ui/sprite_atlas.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

SpriteAtlas::SpriteAtlas() {
  texture_.id = kTextureId;
  texture_.alphaOnly = false;
  texture_.width = kInitialSize;
  texture_.height = kInitialSize;
  texture_.pixels.assign(static_cast<size_t>(kInitialSize) * kInitialSize * 4, 0);
  texture_.version = 1;
}

bool SpriteAtlas::Add(const std::string& name, int width, int height, const uint8_t* rgba) {
  // The 2 texels kept back are the frame, one on each side.
  if (width <= 0 || height <= 0 || width > kMaxSize - 2 || height > kMaxSize - 2 || !rgba) {
    Log::Error(fmt::format("Sprite \"{}\" not added: bad size {}x{}", name, width, height));
    return false;
  }
  auto existing = sprites_.find(name);
  // The same size is overwritten in place and keeps its region. Another size takes a new slot, and
  // the old slot is not given back to the shelves.
  if (existing != sprites_.end() && existing->second.region.width == width &&
      existing->second.region.height == height) {
    Blit(existing->second.region, rgba);
    return true;
  }
  AtlasRegion region;
  while (!Place(width, height, region))
    if (!Grow()) {
      Log::Error(fmt::format("Sprite \"{}\" not added: the sprite texture is full", name));
      return false;
    }
  Blit(region, rgba);
  sprites_[name] = Sprite{region};
  return true;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  if (name.empty()) return nullptr;
  // Heterogeneous lookup needs a transparent hash; sprites are looked up only when an image
  // changes its sprite, so a temporary key is fine here.
  auto it = sprites_.find(std::string(name));
  return it == sprites_.end() ? nullptr : &it->second;
}

bool SpriteAtlas::Place(int width, int height, AtlasRegion& out) {
  const int w = width + 2, h = height + 2;
  Shelf* best = nullptr;
  // Picks the lowest shelf that is tall enough and has room left, to waste little height. The test
  // uses the current texture width, so existing shelves gain room when the texture widens.
  for (Shelf& shelf : shelves_)
    if (shelf.height >= h && shelf.x + w <= texture_.width && (!best || shelf.height < best->height)) best = &shelf;
  if (!best) {
    if (nextShelfY_ + h > texture_.height || w > texture_.width) return false;
    shelves_.push_back({nextShelfY_, h, 0});
    nextShelfY_ += h;
    best = &shelves_.back();
  }
  // The region leaves out the frame: a 64x64 picture on a fresh shelf at y 0 takes 66x66 texels,
  // gets region (1, 1), and the next slot starts at x 66.
  out = {best->x + 1, best->y + 1, width, height};
  best->x += w;
  return true;
}

bool SpriteAtlas::Grow() {
  const int oldWidth = texture_.width, oldHeight = texture_.height;
  int newWidth = oldWidth, newHeight = oldHeight;
  // Height doubles first, then width: 256x256, 256x512, 512x512 and so on.
  if (oldHeight <= oldWidth && oldHeight < kMaxSize)
    newHeight *= 2;
  else if (oldWidth < kMaxSize)
    newWidth *= 2;
  else
    return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(newWidth) * newHeight * 4, 0);
  // Copied row by row because a wider texture has longer rows; each texel keeps its x and y.
  for (int y = 0; y < oldHeight; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * newWidth * 4,
                texture_.pixels.data() + static_cast<size_t>(y) * oldWidth * 4, static_cast<size_t>(oldWidth) * 4);
  texture_.pixels.swap(pixels);
  texture_.width = newWidth;
  texture_.height = newHeight;
  ++texture_.version;
  return true;
}

void SpriteAtlas::Blit(const AtlasRegion& r, const uint8_t* rgba) {
  // The picture plus a one-texel frame that repeats its edge.
  for (int y = -1; y <= r.height; ++y) {
    const int sy = std::clamp(y, 0, r.height - 1);
    for (int x = -1; x <= r.width; ++x) {
      const int sx = std::clamp(x, 0, r.width - 1);
      const uint8_t* src = rgba + (static_cast<size_t>(sy) * r.width + sx) * 4;
      uint8_t* dst = texture_.pixels.data() + (static_cast<size_t>(r.y + y) * texture_.width + (r.x + x)) * 4;
      std::memcpy(dst, src, 4);
    }
  }
  ++texture_.version;
}

}  // namespace engine
