// sprite_atlas.h - named colour pictures for images, packed into one RGBA texture.
//
//   ui.Sprites().Add("coin", 64, 64, rgbaPixels);   // e.g. an icon rendered from a model
//   image->SetSprite("coin");
//
// Pictures are RGBA8 with straight alpha, rows top to bottom. Each keeps a border of its own
// edge texels so filtering never pulls in a neighbour. The texture (id kTextureId) grows by
// doubling up to kMaxSize on a side; Find() gives texel regions, so growing moves nothing.
// Adding a name again replaces the picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/glyph_atlas.h"

namespace engine {

struct Sprite {
  AtlasRegion region;  // texels in the sprite texture
};

class SpriteAtlas {
 public:
  static constexpr uint32_t kTextureId = 2;
  static constexpr int kInitialSize = 256;
  static constexpr int kMaxSize = 4096;

  SpriteAtlas();

  // False (with an error line) for a bad size or when the texture is full; the name then
  // stays unknown (or keeps its old picture).
  bool Add(const std::string& name, int width, int height, const uint8_t* rgba);
  const Sprite* Find(std::string_view name) const;
  size_t Count() const { return sprites_.size(); }

  const UiTexture& Texture() const { return texture_; }
  glm::vec2 TexelToUv() const { return {1.0f / texture_.width, 1.0f / texture_.height}; }
  // Changes whenever a sprite is added or replaced (images re-find their sprite then).
  uint64_t Version() const { return texture_.version; }

 private:
  struct Shelf {
    int y, height, x;
  };
  bool Place(int width, int height, AtlasRegion& out);
  bool Grow();
  void Blit(const AtlasRegion& region, const uint8_t* rgba);

  UiTexture texture_;
  std::vector<Shelf> shelves_;
  int nextShelfY_ = 0;
  std::unordered_map<std::string, Sprite> sprites_;
};

}  // namespace engine
