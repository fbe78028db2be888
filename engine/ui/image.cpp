#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/scene/fields.h"
#include "engine/ui/font_library.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/ui_batch.h"
#include "engine/ui/ui_transform.h"

namespace engine {

void Image::SetSprite(std::string_view name) {
  if (sprite_ == name) return;
  sprite_.assign(name);
  spriteDirty_ = true;
  spriteReported_ = false;
}

void Image::SetFillAmount(float amount) {
  if (std::isnan(amount)) return;
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Prepare(UiPassContext& context, UiTransform&) {
  if (!spriteDirty_ && spriteVersion_ == context.sprites.Version()) return;
  spriteDirty_ = false;
  spriteVersion_ = context.sprites.Version();
  hasSprite_ = false;
  if (sprite_.empty()) return;
  if (const Sprite* sprite = context.sprites.Find(sprite_)) {
    hasSprite_ = true;
    spriteX_ = sprite->region.x;
    spriteY_ = sprite->region.y;
    spriteW_ = sprite->region.width;
    spriteH_ = sprite->region.height;
  } else if (!spriteReported_) {
    spriteReported_ = true;
    Log::Error(fmt::format("Image \"{}\": unknown sprite \"{}\" (drawn flat)", Object().Name(), sprite_));
  }
}

// ---- geometry ----------------------------------------------------------------------------

namespace {

struct LocalVertex {
  glm::vec2 position;  // layout coordinates
  glm::vec2 uv;        // texels
};

// Keeps the side of the line where a*u + b*v + c >= 0, (u, v) in 0..1 of the rectangle.
struct HalfPlane {
  float a, b, c;
};

constexpr int kMaxVertices = UiBatcher::kMaxPolygon;

int Clip(const LocalVertex* in, int count, LocalVertex* out, const HalfPlane& plane, const UiRect& rect) {
  auto side = [&](const LocalVertex& v) {
    const float u = (v.position.x - rect.x) / rect.width, w = (v.position.y - rect.y) / rect.height;
    return plane.a * u + plane.b * w + plane.c;
  };
  int n = 0;
  for (int i = 0; i < count && n < kMaxVertices - 1; ++i) {
    const LocalVertex& current = in[i];
    const LocalVertex& next = in[(i + 1) % count];
    const float dc = side(current), dn = side(next);
    if (dc >= 0.0f) out[n++] = current;
    if ((dc >= 0.0f) != (dn >= 0.0f)) {
      const float t = dc / (dc - dn);
      out[n++] = {current.position + (next.position - current.position) * t, current.uv + (next.uv - current.uv) * t};
    }
  }
  return n;
}

// Clockwise (on screen) from the top.
glm::vec2 Direction(float degrees) {
  const float r = glm::radians(degrees);
  return {std::sin(r), -std::cos(r)};
}

float OriginAngle(FillOrigin origin) {
  switch (origin) {
    case FillOrigin::Top: return 0.0f;
    case FillOrigin::Right: return 90.0f;
    case FillOrigin::Bottom: return 180.0f;
    case FillOrigin::Left: return 270.0f;
  }
  return 0.0f;
}

// The wedge swept clockwise from direction `from` to direction `to` (at most a quarter turn).
void Wedge(glm::vec2 from, glm::vec2 to, HalfPlane planes[2]) {
  // cross(from, p - c) >= 0 and cross(p - c, to) >= 0, with c the centre (0.5, 0.5).
  planes[0] = {-from.y, from.x, 0.0f};
  planes[0].c = -(planes[0].a * 0.5f + planes[0].b * 0.5f);
  planes[1] = {to.y, -to.x, 0.0f};
  planes[1].c = -(planes[1].a * 0.5f + planes[1].b * 0.5f);
}

}  // namespace

void Image::Emit(UiPassContext& context, const UiTransform& node) const {
  const UiRect& rect = node.Rect();
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  if (fillMethod_ != FillMethod::None && fillAmount_ <= 0.0f) return;
  const glm::vec4 color = DrawColor(node);
  if (color.a <= 0.0f) return;
  const uint32_t packed = PackColor(color);
  const Affine2& map = node.ToScreen();
  UiBatcher& batch = *context.batch;
  const UiTexture& texture = hasSprite_ ? context.sprites.Texture() : context.atlas.Texture();
  const glm::vec2 texelToUv = hasSprite_ ? context.sprites.TexelToUv() : context.atlas.TexelToUv();
  const bool filled = fillMethod_ != FillMethod::None && fillAmount_ < 1.0f;

  // The image as one quad for a sprite or a square-cornered rectangle, or a five-by-five grid
  // around the disc for rounded corners: the corners and a thin rim along each side read the
  // disc, the cross between them is solid (the disc is fully covered there, so the texture
  // read would give the same pixels for much more work).
  float xs[6], ys[6], us[6], vs[6];
  int columns = 1, rows = 1;
  const float radius = hasSprite_ ? 0.0f : std::min({cornerRadius_, rect.width * 0.5f, rect.height * 0.5f});
  if (hasSprite_) {
    xs[0] = rect.x, xs[1] = rect.x + rect.width;
    ys[0] = rect.y, ys[1] = rect.y + rect.height;
    us[0] = static_cast<float>(spriteX_), us[1] = static_cast<float>(spriteX_ + spriteW_);
    vs[0] = static_cast<float>(spriteY_), vs[1] = static_cast<float>(spriteY_ + spriteH_);
  } else if (radius > 0.0f) {
    const AtlasRegion& disc = context.atlas.Disc();
    const float middleU = disc.x + GlyphAtlas::kDiscRadius, middleV = disc.y + GlyphAtlas::kDiscRadius;
    // Past this many texels from its edge the disc is opaque (and so is a filtered read
    // between two such texels), along the middle row and column.
    constexpr float kRimTexels = 3.0f;
    const float rim = radius * kRimTexels / GlyphAtlas::kDiscRadius;
    columns = rows = 5;
    const float right = rect.x + rect.width, bottom = rect.y + rect.height;
    const float x[6] = {rect.x, rect.x + rim, rect.x + radius, right - radius, right - rim, right};
    const float y[6] = {rect.y, rect.y + rim, rect.y + radius, bottom - radius, bottom - rim, bottom};
    const float u0 = static_cast<float>(disc.x), u1 = static_cast<float>(disc.x + disc.width);
    const float v0 = static_cast<float>(disc.y), v1 = static_cast<float>(disc.y + disc.height);
    const float u[6] = {u0, u0 + kRimTexels, middleU, middleU, u1 - kRimTexels, u1};
    const float v[6] = {v0, v0 + kRimTexels, middleV, middleV, v1 - kRimTexels, v1};
    std::copy(x, x + 6, xs);
    std::copy(y, y + 6, ys);
    std::copy(u, u + 6, us);
    std::copy(v, v + 6, vs);
  } else {
    xs[0] = rect.x, xs[1] = rect.x + rect.width;
    ys[0] = rect.y, ys[1] = rect.y + rect.height;
    us[0] = us[1] = vs[0] = vs[1] = 0.0f;  // unused: flat shapes are solid
  }
  const bool flat = !hasSprite_ && radius <= 0.0f;

  if (!filled && columns == 1 && map.AxisAligned()) {
    // The common case: one rectangle.
    const glm::vec2 a = map.Apply({xs[0], ys[0]}), b = map.Apply({xs[1], ys[1]});
    if (flat)
      batch.AddRect(texture, glm::min(a, b), glm::max(a, b), kSolidUv, kSolidUv, packed);
    else
      batch.AddRect(texture, glm::min(a, b), glm::max(a, b), glm::vec2(us[0], vs[0]) * texelToUv,
                    glm::vec2(us[1], vs[1]) * texelToUv, packed);
    return;
  }

  // The parts of the fill, each a list of half-planes that every quad is clipped by.
  HalfPlane regions[4][2];
  int planeCount[4] = {0, 0, 0, 0};
  int regionCount = 1;
  if (filled) {
    const float f = fillAmount_;
    switch (fillMethod_) {
      case FillMethod::Horizontal:
        regions[0][0] = fillOrigin_ == FillOrigin::Right ? HalfPlane{1.0f, 0.0f, f - 1.0f} : HalfPlane{-1.0f, 0.0f, f};
        planeCount[0] = 1;
        break;
      case FillMethod::Vertical:
        regions[0][0] = fillOrigin_ == FillOrigin::Bottom ? HalfPlane{0.0f, 1.0f, f - 1.0f} : HalfPlane{0.0f, -1.0f, f};
        planeCount[0] = 1;
        break;
      case FillMethod::Radial: {
        const float start = OriginAngle(fillOrigin_), sweep = f * 360.0f;
        regionCount = 0;
        for (int k = 0; k < 4 && k * 90.0f < sweep; ++k) {
          const float a0 = k * 90.0f, a1 = std::min(sweep, (k + 1) * 90.0f);
          if (clockwise_)
            Wedge(Direction(start + a0), Direction(start + a1), regions[regionCount]);
          else
            Wedge(Direction(start - a1), Direction(start - a0), regions[regionCount]);
          planeCount[regionCount++] = 2;
        }
        break;
      }
      case FillMethod::None: break;
    }
  }

  LocalVertex bufferA[kMaxVertices], bufferB[kMaxVertices];
  UiVertex out[kMaxVertices];
  // A flat shape and the cross of a rounded one are solid: no texture read.
  const auto solidCell = [&](int row, int column) {
    if (flat) return true;
    if (columns != 5) return false;
    return (column == 2 && row >= 1 && row <= 3) || (row == 2 && column >= 1 && column <= 3);
  };
  // A rounded shape's solid cells go first: the quads don't overlap, and the renderer draws
  // the solid ones apart from those that read the disc, so one run of each is cheapest.
  for (int piece = 0; piece < 2 * rows * columns; ++piece) {
      const int cell = piece % (rows * columns);
      const int row = cell / columns, column = cell % columns;
      const bool solid = solidCell(row, column);
      if (solid != (piece < rows * columns)) continue;
      const float x0 = xs[column], x1 = xs[column + 1], y0 = ys[row], y1 = ys[row + 1];
      if (x1 - x0 <= 0.0f || y1 - y0 <= 0.0f) continue;
      const float u0 = us[column], u1 = us[column + 1], v0 = vs[row], v1 = vs[row + 1];
      for (int r = 0; r < regionCount; ++r) {
        LocalVertex* polygon = bufferA;
        LocalVertex* spare = bufferB;
        polygon[0] = {{x0, y0}, {u0, v0}};
        polygon[1] = {{x1, y0}, {u1, v0}};
        polygon[2] = {{x1, y1}, {u1, v1}};
        polygon[3] = {{x0, y1}, {u0, v1}};
        int count = 4;
        for (int p = 0; p < planeCount[r] && count >= 3; ++p) {
          count = Clip(polygon, count, spare, regions[r][p], rect);
          std::swap(polygon, spare);
        }
        if (count < 3) continue;
        for (int i = 0; i < count; ++i)
          out[i] = {map.Apply(polygon[i].position), solid ? kSolidUv : polygon[i].uv * texelToUv, packed};
        batch.AddPolygon(texture, out, count);
      }
    }
}

// ---- loading -----------------------------------------------------------------------------

void Image::Load(Fields& fields) {
  LoadGraphic(fields);
  SetSprite(fields.String("sprite", sprite_));
  if (fields.Has("fillMethod")) {
    const std::string method = fields.String("fillMethod");
    if (method == "none")
      fillMethod_ = FillMethod::None;
    else if (method == "horizontal")
      fillMethod_ = FillMethod::Horizontal;
    else if (method == "vertical")
      fillMethod_ = FillMethod::Vertical;
    else if (method == "radial")
      fillMethod_ = FillMethod::Radial;
    else
      fields.Fail("fillMethod", "expected \"none\", \"horizontal\", \"vertical\" or \"radial\"");
  }
  if (fields.Has("fillOrigin")) {
    const std::string origin = fields.String("fillOrigin");
    if (origin == "left")
      fillOrigin_ = FillOrigin::Left;
    else if (origin == "right")
      fillOrigin_ = FillOrigin::Right;
    else if (origin == "top")
      fillOrigin_ = FillOrigin::Top;
    else if (origin == "bottom")
      fillOrigin_ = FillOrigin::Bottom;
    else
      fields.Fail("fillOrigin", "expected \"left\", \"right\", \"top\" or \"bottom\"");
  }
  SetFillAmount(fields.Float("fillAmount", fillAmount_));
  clockwise_ = fields.Bool("clockwise", clockwise_);
  SetCornerRadius(fields.Float("cornerRadius", cornerRadius_));
}

}  // namespace engine
