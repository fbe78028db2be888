/*
 * Bakes whatever is still queued, then paints every name GameIcons lists into a grid, each sprite
 * over two backgrounds at two sizes. MakeIconSheet sizes the caller's buffer and fills it opaque,
 * Picture draws into it cell by cell, and WriteIconSheet saves the result. Vector icons are not
 * drawn here, so they must be in the atlas beforehand.
 */
#include "game/ui/icons/icon_sheet.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/render/png_writer.h"
#include "engine/ui/ui_system.h"
#include "game/ui/icons/game_icons.h"

namespace game {

namespace {

constexpr int kColumns = 3;
constexpr int kSmall = 48;
constexpr int kGap = 8;
const glm::vec3 kCard{0x1E / 255.0f, 0x32 / 255.0f, 0x46 / 255.0f};
const glm::vec3 kSky{0.53f, 0.78f, 0.95f};

// Paints into the caller's pixels by reference. Neither method clips, so a rectangle must lie
// inside the picture.
struct Picture {
  int width, height;
  std::vector<uint8_t>& rgba;
  void Fill(int x0, int y0, int w, int h, glm::vec3 color) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(color[k] * 255.0f);
        p[3] = 255;
      }
  }
  // The atlas region scaled to `side` pixels (area average of premultiplied texels) over what
  // is there.
  void Draw(const engine::UiTexture& atlas, const engine::AtlasRegion& r, int x0, int y0, int side) {
    // Atlas texels per drawn pixel, taken from the width for both axes, so the region is treated
    // as square.
    const float step = static_cast<float>(r.width) / side;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        glm::vec4 sum(0.0f);
        int n = 0;
        // Samples lie at most half a texel apart. From 128 to 48 pixels the step is 2.67, giving
        // six samples an axis and 36 a pixel; at full size it is two an axis within one texel. The
        // small margin keeps rounding from adding a sample of the next pixel.
        for (float sy = y * step; sy < (y + 1) * step - 1e-3f; sy += std::min(step, 1.0f) * 0.5f)
          for (float sx = x * step; sx < (x + 1) * step - 1e-3f; sx += std::min(step, 1.0f) * 0.5f) {
            const int tx = std::min(r.width - 1, static_cast<int>(sx)), ty = std::min(r.height - 1, static_cast<int>(sy));
            const uint8_t* t = &atlas.pixels[(static_cast<size_t>(r.y + ty) * atlas.width + r.x + tx) * 4];
            const float a = t[3] / 255.0f;
            // Weighted by alpha, so the colour of clear texels does not bleed into the edges.
            sum += glm::vec4(t[0] / 255.0f * a, t[1] / 255.0f * a, t[2] / 255.0f * a, a);
            ++n;
          }
        if (n == 0) continue;
        sum /= static_cast<float>(n);
        uint8_t* p = &rgba[(static_cast<size_t>(y0 + y) * width + x0 + x) * 4];
        // The sum already carries its alpha, so only the background is scaled. Its alpha byte
        // stays 255 from Fill.
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<uint8_t>(std::clamp(sum[k] * 255.0f + p[k] * (1.0f - sum.a), 0.0f, 255.0f));
      }
  }
};

}  // namespace

void MakeIconSheet(engine::World& world, std::vector<uint8_t>& rgba, int& width, int& height) {
  GameIcons& icons = GameIcons::Of(world);
  icons.BakeAll();
  const std::vector<std::string> names = icons.Names();
  const engine::SpriteAtlas& atlas = engine::UiSystem::Get(world).Sprites();
  const int size = icons.IconSize();
  // Four gaps: one at each side and one after each large picture. At size 128 a cell is 336 x 144.
  const int cellWidth = size * 2 + kSmall + kGap * 4, cellHeight = size + kGap * 2;
  // Rounded up: 7 names in 3 columns take 3 rows.
  const int rows = (static_cast<int>(names.size()) + kColumns - 1) / kColumns;
  width = cellWidth * kColumns;
  height = std::max(1, cellHeight * rows);
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  Picture sheet{width, height, rgba};
  sheet.Fill(0, 0, width, height, glm::vec3(0.2f));
  for (size_t i = 0; i < names.size(); ++i) {
    const int x = static_cast<int>(i % kColumns) * cellWidth + kGap, y = static_cast<int>(i / kColumns) * cellHeight + kGap;
    sheet.Fill(x, y, size, size, kCard);
    sheet.Fill(x + size + kGap, y, size, size, kSky);
    const int smallX = x + 2 * (size + kGap);
    sheet.Fill(smallX, y, kSmall, kSmall, kCard);
    sheet.Fill(smallX, y + kSmall + kGap, kSmall, kSmall, kSky);
    const engine::Sprite* sprite = atlas.Find(names[i]);
    // A name missing from the atlas leaves its four backgrounds empty.
    if (!sprite) continue;
    sheet.Draw(atlas.Texture(), sprite->region, x, y, size);
    sheet.Draw(atlas.Texture(), sprite->region, x + size + kGap, y, size);
    sheet.Draw(atlas.Texture(), sprite->region, smallX, y, kSmall);
    sheet.Draw(atlas.Texture(), sprite->region, smallX, y + kSmall + kGap, kSmall);
  }
}

bool WriteIconSheet(engine::World& world, const std::string& path) {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  MakeIconSheet(world, rgba, width, height);
  return engine::WriteScreenshot(path, width, height, rgba.data(), false);
}

}  // namespace game
