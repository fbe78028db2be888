/*
 * Bakes small named icons from distance functions. DrawVectorIcon looks the name up in kIcons and
 * hands a fresh Painter to the matching function, which calls Fill for one layer after another
 * from back to front, so the order of the calls is the stacking order. Fill samples the layer's
 * distance function on the pixel grid, turns distances into coverage and blends outline and fill
 * into a premultiplied float buffer, which Write finally converts to bytes. Shapes and widths are
 * given in unit-square coordinates and scale with the picture, while edge softness is counted in
 * pixels.
 */
#include "game/ui/icons/vector_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include <glm/glm.hpp>

namespace game {

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kPi = 3.14159265358979f;

// ---- distances (unit square, y down; negative inside) ------------------------------------

float Circle(vec2 p, vec2 centre, float radius) { return glm::length(p - centre) - radius; }

// The half size includes the rounding: it is shrunk by radius first, and the same radius is taken
// off the distance at the end. With half.x 0.40 and radius 0.05, a point 0.40 right of the centre
// gives q.x 0.05 and a distance of 0.
float Box(vec2 p, vec2 centre, vec2 half, float radius) {
  const vec2 q = glm::abs(p - centre) - half + radius;
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Capsule(vec2 p, vec2 a, vec2 b, float radius) {
  const vec2 pa = p - a, ba = b - a;
  // Projects p onto the segment and clamps to its ends, which makes the caps round. The points a
  // and b must differ, since equal ones would divide zero by zero.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - radius;
}

// Exact distance to a closed polygon (either winding).
float Polygon(vec2 p, std::initializer_list<vec2> points) {
  const vec2* v = points.begin();
  const size_t n = points.size();
  // Stays a squared distance through the loop, so a single square root at the end is enough.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const vec2 e = v[j] - v[i];
    const vec2 w = p - v[i];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // The sign flips for an edge that crosses p's row on one chosen side of p, so an odd number of
    // flips means inside. Pairing >= with < keeps the parity right when a vertex lies level with
    // p.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float Union(float a, float b) { return std::min(a, b); }
// Past a corner the maximum can be smaller than the true distance. Fill tolerates that, because
// only a distance that is too large would make it skip pixels.
float Intersect(float a, float b) { return std::max(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }
float Ring(float d, float halfWidth) { return std::abs(d) - halfWidth; }
// Where a and b differ by k or more this is the plain minimum; closer than that, the last term
// fills the crease. At a == b, h is 0.5 and the result lies k / 4 below both, so k = 0.06 swells
// the joint by 0.015. k must be above 0.
float SmoothUnion(float a, float b, float k) {
  const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
  return b + (a - b) * h - k * h * (1.0f - h);
}

// Turns the sample point backwards, so the shape measured from the result appears turned clockwise
// on the y-down picture. Layers that belong together need the same centre and angle.
vec2 Rotate(vec2 p, vec2 centre, float degrees) {
  const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
  const vec2 q = p - centre;
  return centre + vec2(c * q.x + s * q.y, -s * q.x + c * q.y);
}

vec2 Direction(float degrees) {  // 0 = right, 90 = up (the screen's up)
  const float a = degrees * kPi / 180.0f;
  return {std::cos(a), -std::sin(a)};
}

// A five-pointed star, one tip up. By symmetry only one edge counts: the point is folded
// into the half-tip wedge it falls in and measured to the edge from that tip inwards.
float Star(vec2 p, vec2 centre, float outer, float inner, float roundness) {
  const float sector = 2.0f * kPi / 5.0f;
  const vec2 q(p.x - centre.x, centre.y - p.y);  // y up
  float a = std::atan2(q.x, q.y);                 // 0 along the upper tip
  // Subtracts the nearest tip's angle and mirrors, leaving 0 to 36 degrees: 100 degrees from the
  // top is nearest the tip at 72, so a becomes 28.
  a = std::abs(a - sector * std::floor(a / sector + 0.5f));
  const vec2 f = glm::length(q) * vec2(std::sin(a), std::cos(a));
  const vec2 tip(0.0f, outer), notch = inner * vec2(std::sin(sector * 0.5f), std::cos(sector * 0.5f));
  const vec2 edge = notch - tip, w = f - tip;
  const float h = std::clamp(glm::dot(w, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
  const float distance = glm::length(w - edge * h);
  const float side = edge.x * w.y - edge.y * w.x;  // < 0 on the centre's side
  // Taking off roundness pushes the edge outwards, so an outer radius of 0.17 with 0.012 reaches
  // about 0.182 at the tips.
  return (side < 0.0f ? -distance : distance) - roundness;
}

// ---- colours -----------------------------------------------------------------------------

vec3 Hex(uint32_t rgb) {
  return vec3((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff) / 255.0f;
}
// Here k is the share of the colour that stays, so a smaller k is darker. In Lighter it is the
// share of the way to white, so a larger k is lighter.
vec3 Darker(vec3 c, float k) { return c * k; }
vec3 Lighter(vec3 c, float k) { return c + (vec3(1.0f) - c) * k; }

const vec3 kInk = Hex(0x1b2733);  // outlines of white and grey parts: the cards' navy, deeper

// How a shape is painted. Outline and rims are in unit-square widths.
struct Style {
  float outline = 0.032f;  // 0: none
  // Only the x component is tested for the sign.
  vec3 outlineColor{-1.0f};  // negative: the fill, darkened
  bool rims = true;        // light upper-left rim, shaded lower-right rim
  float opacity = 1.0f;
};

// Drops the rims as well; a style that only sets outline to 0 still gets them.
Style Flat() { return {.outline = 0.0f, .rims = false}; }
Style Outlined(vec3 color) { return {.outlineColor = color}; }

// Paints shapes over one another into a premultiplied float buffer.
class Painter {
 public:
  explicit Painter(int size) : size_(size), pixel_(1.0f / size), buffer_(static_cast<size_t>(size) * size * 4, 0.0f) {}

  // Measures the shape into distance_, then blends its outline and fill over what earlier calls
  // left in the buffer. The shape takes a unit-square point and returns a unit-square distance,
  // hence the scaling by size_ after each call.
  template <class Shape>
  void Fill(const Shape& shape, vec3 color, const Style& style = {}) {
    const vec3 outlineColor = style.outlineColor.x < 0.0f ? Darker(color, 0.45f) : style.outlineColor;
    const float outlinePixels = style.outline * size_;
    const vec3 light = Lighter(color, 0.55f), shade = Darker(color, 0.72f);
    // With an offset of 0 a pixel would be compared with itself and could not tell where the shape
    // ends, hence the minimum of 1. At 128 px the rims use 4.48 pixels and an offset of 6, at 48
    // px 1.68 pixels and an offset of 2.
    const float rimPixels = std::max(1.0f, 0.035f * size_);
    const int rimOffset = std::max(1, static_cast<int>(std::lround(0.045f * size_)));  // down and right

    // The shape's distance, in pixels, once per pixel. Its distances never overstate how far
    // an edge is, so a tile whose centre is further out than its own radius plus the outline
    // has nothing to paint and stays "far outside".
    const float tileReach = kTile * 0.7072f + outlinePixels + 1.0f;
    // Has to be reset for each shape: the vector still holds the previous shape's distances, and
    // skipped tiles must read as outside.
    distance_.assign(static_cast<size_t>(size_) * size_, kFar);
    for (int ty = 0; ty < size_; ty += kTile)
      for (int tx = 0; tx < size_; tx += kTile) {
        const vec2 tileCentre((tx + kTile * 0.5f) * pixel_, (ty + kTile * 0.5f) * pixel_);
        // The factor 0.7072 is just over half the square root of 2, so the reach includes the
        // tile's corners. At 128 px with the default outline it is 5.66 + 4.10 + 1, about 10.75
        // pixels.
        if (shape(tileCentre) * size_ > tileReach) continue;
        for (int y = ty; y < std::min(ty + kTile, size_); ++y)
          for (int x = tx; x < std::min(tx + kTile, size_); ++x)
            distance_[static_cast<size_t>(y) * size_ + x] = shape(vec2((x + 0.5f) * pixel_, (y + 0.5f) * pixel_)) * size_;
      }
    // Beyond the picture counts as outside the shape, so a shape that touches the border still
    // gets its rim there.
    auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x >= size_ || y >= size_ ? kFar : distance_[static_cast<size_t>(y) * size_ + x];
    };

    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const float d = distance_[static_cast<size_t>(y) * size_ + x];
        // Coverage is already 0 half a pixel past the outline, so this skips no visible pixel.
        if (d > outlinePixels + 1.0f) continue;
        float* out = &buffer_[(static_cast<size_t>(y) * size_ + x) * 4];
        // The outline colour goes under the whole shape, not just around it. Where d is 0 the
        // opaque fill covers half the pixel and the outline supplies the rest, so no transparent
        // seam opens between them.
        if (outlinePixels > 0.0f) Over(out, outlineColor, Coverage(d - outlinePixels) * style.opacity);
        const float cover = Coverage(d);
        if (cover <= 0.0f) continue;
        vec3 c = color;
        if (style.rims) {
          // Lit where the shape ends just up and left of here, shaded where it ends down and right.
          const float inner = d + rimPixels * 0.35f;
          // Intersect demands both conditions: this pixel lies about a third of rimPixels inside
          // the edge, and the pixel up and left lies outside the shape. A thin line of the plain
          // colour therefore remains between outline and rim.
          const float lit = Coverage(Intersect(inner, -at(x - rimOffset, y - rimOffset) + rimPixels * 0.2f));
          const float dark = Coverage(Intersect(inner, -at(x + rimOffset, y + rimOffset) + rimPixels * 0.2f));
          c = glm::mix(c, light, lit * 0.75f);
          c = glm::mix(c, shade, dark * 0.6f);
        }
        Over(out, c, cover * style.opacity);
      }
  }

  // Straight-alpha RGBA8, rows top down.
  void Write(std::vector<uint8_t>& rgba) const {
    rgba.resize(buffer_.size());
    for (size_t i = 0; i < buffer_.size(); i += 4) {
      const float a = buffer_[i + 3];
      for (int k = 0; k < 3; ++k) {
        // Divides the premultiplied colour back out: a stored 0.4 at alpha 0.5 becomes 0.8,
        // written as 204. Empty pixels become black with alpha 0 instead of dividing by zero.
        const float c = a > 0.0f ? buffer_[i + k] / a : 0.0f;
        rgba[i + k] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
      }
      rgba[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }

 private:
  static constexpr int kTile = 8;
  static constexpr float kFar = 1e9f;
  // A distance of -0.5 gives 1, 0 gives 0.5, 0.25 gives 0.25 and 0.5 gives 0.
  static float Coverage(float distancePixels) { return std::clamp(0.5f - distancePixels, 0.0f, 1.0f); }
  // The buffer's colour already carries its alpha and the incoming one does not, so only the
  // latter is multiplied by alpha here.
  static void Over(float* out, vec3 color, float alpha) {
    if (alpha <= 0.0f) return;
    for (int k = 0; k < 3; ++k) out[k] = color[k] * alpha + out[k] * (1.0f - alpha);
    out[3] = alpha + out[3] * (1.0f - alpha);
  }

  int size_;
  float pixel_;
  std::vector<float> buffer_;
  std::vector<float> distance_;  // the shape being painted, pixels
};

// ---- the icons ---------------------------------------------------------------------------

const vec2 kCentre{0.5f, 0.5f};

// The darker disc sits lower than the face and ends at y 0.92 against the face's 0.86, and the
// strip left showing reads as the coin's thickness.
void Coin(Painter& paint) {
  const vec3 gold = Hex(0xF4C01C);
  paint.Fill([](vec2 p) { return Circle(p, {0.5f, 0.52f}, 0.40f); }, Darker(gold, 0.8f));  // the edge
  paint.Fill([](vec2 p) { return Circle(p, {0.5f, 0.48f}, 0.38f); }, gold);
  paint.Fill([](vec2 p) { return Ring(Circle(p, {0.5f, 0.48f}, 0.28f), 0.022f); }, Darker(gold, 0.78f), Flat());
  paint.Fill([](vec2 p) { return Star(p, {0.5f, 0.49f}, 0.17f, 0.075f, 0.012f); }, Lighter(gold, 0.35f),
             Outlined(Darker(gold, 0.7f)));
}

void Diamond(Painter& paint) {
  const vec3 cyan = Hex(0x37C8F0);
  const vec2 l{0.12f, 0.38f}, tl{0.30f, 0.17f}, tr{0.70f, 0.17f}, r{0.88f, 0.38f}, b{0.5f, 0.87f};
  // This opaque base must come before the facets. Where two facets meet, each covers about half of
  // a pixel, and the base fills the remaining quarter so the seam does not turn transparent.
  paint.Fill([=](vec2 p) { return Polygon(p, {l, tl, tr, r, b}) - 0.01f; }, cyan,
             {.outlineColor = Hex(0x0E5C78), .rims = false});
  const vec2 ml{0.36f, 0.38f}, mr{0.64f, 0.38f};
  paint.Fill([=](vec2 p) { return Polygon(p, {tl, tr, mr, ml}); }, Lighter(cyan, 0.55f), Flat());      // table
  paint.Fill([=](vec2 p) { return Polygon(p, {l, tl, ml}); }, Lighter(cyan, 0.3f), Flat());
  paint.Fill([=](vec2 p) { return Polygon(p, {r, tr, mr}); }, Darker(cyan, 0.85f), Flat());
  paint.Fill([=](vec2 p) { return Polygon(p, {mr, r, b}); }, Darker(cyan, 0.68f), Flat());
  paint.Fill([=](vec2 p) { return Polygon(p, {ml, mr, b}); }, Darker(cyan, 0.9f), Flat());
  paint.Fill([=](vec2 p) { return Polygon(p, {l, ml, b}); }, Lighter(cyan, 0.15f), Flat());
  // A sparkle on the table.
  paint.Fill([](vec2 p) { return Star(p, {0.40f, 0.26f}, 0.07f, 0.018f, 0.0f); }, vec3(1.0f), Flat());
}

// A ticket: a rounded card with a notch on each side and a torn-off stub.
float TicketShape(vec2 p) {
  // The card spans x 0.10 to 0.90, so the notch circles are centred exactly on its left and right
  // edges. Callers rotate the point first.
  const float card = Box(p, kCentre, {0.40f, 0.24f}, 0.05f);
  const float notches = Union(Circle(p, {0.10f, 0.5f}, 0.075f), Circle(p, {0.90f, 0.5f}, 0.075f));
  return Subtract(card, notches);
}

void Ticket(Painter& paint) {
  const vec3 pink = Hex(0xEF5A6F);
  paint.Fill([](vec2 p) { return TicketShape(Rotate(p, kCentre, 18.0f)); }, pink);
  paint.Fill([](vec2 p) {
    const vec2 q = Rotate(p, kCentre, 18.0f);
    float d = 1e9f;
    // Four dashes, starting at y 0.31, 0.42, 0.53 and 0.64, which keeps them inside the card's
    // 0.26 to 0.74. The large starting d is neutral for Union.
    for (int i = 0; i < 4; ++i) d = Union(d, Capsule(q, {0.66f, 0.31f + 0.11f * i}, {0.66f, 0.35f + 0.11f * i}, 0.014f));
    return d;
  }, Darker(pink, 0.62f), Flat());
  paint.Fill([](vec2 p) { return Star(Rotate(p, kCentre, 18.0f), {0.43f, 0.51f}, 0.15f, 0.065f, 0.01f); },
             Lighter(pink, 0.75f), Outlined(Darker(pink, 0.6f)));
}

void NoAd(Painter& paint) {
  const vec3 violet = Hex(0x9B6BE0);
  paint.Fill([](vec2 p) { return TicketShape(Rotate(p, kCentre, -14.0f)); }, violet);
  const vec2 c{0.5f, 0.5f};
  paint.Fill([=](vec2 p) { return Polygon(Rotate(p, kCentre, -14.0f), {{0.44f, 0.39f}, {0.44f, 0.61f}, {0.62f, 0.5f}}) - 0.015f; },
             vec3(1.0f), Outlined(Darker(violet, 0.5f)));
  const vec3 red = Hex(0xE53935);
  // The ring and its slash are not rotated with the ticket. The slash ends on the ring's middle
  // radius, and a single Fill for both keeps the white outline from crossing the joints.
  paint.Fill([=](vec2 p) {
    return Union(Ring(Circle(p, c, 0.17f), 0.03f), Capsule(p, c + Direction(135.0f) * 0.17f, c + Direction(-45.0f) * 0.17f, 0.03f));
  }, red, {.outline = 0.022f, .outlineColor = vec3(1.0f), .rims = false});
}

void ClockIcon(Painter& paint) {
  const vec3 blue = Hex(0x4A90E2);
  paint.Fill([](vec2 p) { return Circle(p, kCentre, 0.40f); }, blue);
  paint.Fill([](vec2 p) { return Circle(p, kCentre, 0.30f); }, Hex(0xF7F9FC), {.outline = 0.02f, .outlineColor = Darker(blue, 0.5f)});
  paint.Fill([](vec2 p) {
    float d = 1e9f;
    for (int i = 0; i < 4; ++i) {
      // Quarter turns put the marks at three, twelve, nine and six o'clock.
      const vec2 dir = Direction(90.0f * i);
      d = Union(d, Capsule(p, kCentre + dir * 0.22f, kCentre + dir * 0.26f, 0.018f));
    }
    return d;
  }, Darker(blue, 0.6f), Flat());
  paint.Fill([](vec2 p) {
    return Union(Capsule(p, kCentre, kCentre + Direction(90.0f) * 0.20f, 0.028f),
                 Capsule(p, kCentre, kCentre + Direction(-20.0f) * 0.14f, 0.028f));
  }, kInk, Flat());
  paint.Fill([](vec2 p) { return Circle(p, kCentre, 0.04f); }, Hex(0xE5533D), Flat());
}

void Lock(Painter& paint) {
  const vec3 steel = Hex(0xB7C3CE), gold = Hex(0xF2B632);
  // The cut keeps the ring above y 0.5. The body painted next starts at 0.42 and hides the cut
  // ends, so it has to follow the shackle.
  paint.Fill([](vec2 p) {
    return Intersect(Ring(Circle(p, {0.5f, 0.40f}, 0.17f), 0.055f), p.y - 0.5f);
  }, steel, Outlined(kInk));
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.63f}, {0.28f, 0.21f}, 0.06f); }, gold);
  paint.Fill([](vec2 p) {
    return Union(Circle(p, {0.5f, 0.59f}, 0.055f), Polygon(p, {{0.47f, 0.6f}, {0.53f, 0.6f}, {0.55f, 0.74f}, {0.45f, 0.74f}}));
  }, Darker(gold, 0.35f), Flat());
}

void Tick(Painter& paint) {
  const vec3 green = Hex(0x4CC35A);
  // Both strokes share the point (0.41, 0.73) and form one shape, so no outline appears at the
  // bend.
  paint.Fill([](vec2 p) {
    return Union(Capsule(p, {0.20f, 0.52f}, {0.41f, 0.73f}, 0.085f), Capsule(p, {0.41f, 0.73f}, {0.82f, 0.28f}, 0.085f));
  }, green, Outlined(Darker(green, 0.42f)));
}

void Gear(Painter& paint) {
  const vec3 grey = Hex(0x9FB0C2);
  paint.Fill([](vec2 p) {
    const vec2 q = p - kCentre;
    const float sector = 2.0f * kPi / 8.0f;
    // Folds the angle into -22.5 to 22.5 degrees so that one box serves as all eight teeth. A
    // point at 50 degrees becomes 72.5, loses one sector of 45 and ends at 5 degrees off its
    // tooth's middle.
    float a = std::atan2(q.y, q.x) + sector * 0.5f;
    a = a - sector * std::floor(a / sector) - sector * 0.5f;
    const vec2 local = vec2(std::cos(a), std::sin(a)) * glm::length(q);
    // The tooth starts at radius 0.27, inside the body's 0.30, so the two join without a gap.
    const float tooth = Box(local, {0.35f, 0.0f}, {0.08f, 0.065f}, 0.02f);
    const float body = Circle(p, kCentre, 0.30f);
    return Subtract(Union(body, tooth), Circle(p, kCentre, 0.11f));
  }, grey, Outlined(Darker(grey, 0.4f)));
  paint.Fill([](vec2 p) { return Ring(Circle(p, kCentre, 0.19f), 0.02f); }, Darker(grey, 0.75f), Flat());
}

void Gift(Painter& paint) {
  const vec3 red = Hex(0xE84A5F), gold = Hex(0xF4C01C);
  paint.Fill([](vec2 p) { return Union(Ring(Circle(p, {0.39f, 0.25f}, 0.085f), 0.03f), Ring(Circle(p, {0.61f, 0.25f}, 0.085f), 0.03f)); },
             gold);
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.64f}, {0.30f, 0.23f}, 0.03f); }, red);
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.40f}, {0.36f, 0.09f}, 0.03f); }, Lighter(red, 0.12f));
  // The vertical band runs from y 0.29 to 0.87, from just above the lid down to the bottom of the
  // box, so it must be painted after both.
  paint.Fill([](vec2 p) { return Union(Box(p, {0.5f, 0.58f}, {0.065f, 0.29f}, 0.0f), Box(p, {0.5f, 0.40f}, {0.36f, 0.04f}, 0.0f)); },
             gold, {.outline = 0.0f});
  paint.Fill([](vec2 p) { return Circle(p, {0.5f, 0.30f}, 0.05f); }, gold);
}

void Wheel(Painter& paint) {
  const std::array<vec3, 4> colours{Hex(0xE84A5F), Hex(0xF4C01C), Hex(0x37C8F0), Hex(0x4CC35A)};
  const vec2 c{0.5f, 0.53f};
  paint.Fill([=](vec2 p) { return Circle(p, c, 0.40f); }, Hex(0x8E5A2B), Outlined(Hex(0x3B2410)));
  for (int i = 0; i < 8; ++i) {
    // The half-step start centres a wedge on 90 degrees, straight under the pointer.
    const float a0 = 22.5f + 45.0f * i, a1 = a0 + 45.0f;
    paint.Fill([=](vec2 p) {
      // The triangle's far side is about 0.55 from the centre, well past 0.33, so the circle alone
      // shapes the outer edge.
      return Intersect(Circle(p, c, 0.33f), Polygon(p, {c, c + Direction(a0) * 0.6f, c + Direction(a1) * 0.6f}));
    }, colours[i % 4], Flat());
  }
  paint.Fill([=](vec2 p) { return Circle(p, c, 0.07f); }, Hex(0xF7F9FC), Outlined(kInk));
  paint.Fill([](vec2 p) { return Polygon(p, {{0.41f, 0.06f}, {0.59f, 0.06f}, {0.5f, 0.24f}}) - 0.01f; }, Hex(0xF7F9FC), Outlined(kInk));
}

void Chest(Painter& paint) {
  const vec3 wood = Hex(0xB5713A), gold = Hex(0xF4C01C);
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.64f}, {0.38f, 0.20f}, 0.04f); }, wood);
  paint.Fill([](vec2 p) {
    // Only the part above y 0.45 remains, giving a rounded top and a flat bottom that overlaps the
    // body, which starts at 0.44, by 0.01.
    return Intersect(Box(p, {0.5f, 0.40f}, {0.38f, 0.20f}, 0.16f), p.y - 0.45f);
  }, Lighter(wood, 0.1f));
  paint.Fill([](vec2 p) {
    return Union(Box(p, {0.26f, 0.55f}, {0.045f, 0.31f}, 0.0f), Box(p, {0.74f, 0.55f}, {0.045f, 0.31f}, 0.0f));
  }, gold, {.outline = 0.018f});
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.47f}, {0.08f, 0.09f}, 0.025f); }, gold);
  paint.Fill([](vec2 p) { return Union(Circle(p, {0.5f, 0.45f}, 0.025f), Box(p, {0.5f, 0.50f}, {0.012f, 0.03f}, 0.0f)); },
             Darker(gold, 0.3f), Flat());
}

void Boat(Painter& paint) {
  const vec3 wood = Hex(0xA0522D), sail = Hex(0xF7F9FC), sea = Hex(0x37A0F0);
  paint.Fill([](vec2 p) { return Capsule(p, {0.5f, 0.12f}, {0.5f, 0.64f}, 0.025f); }, Hex(0x6B3A1E));
  paint.Fill([](vec2 p) { return Polygon(p, {{0.54f, 0.15f}, {0.54f, 0.56f}, {0.84f, 0.56f}}) - 0.012f; }, sail, Outlined(kInk));
  paint.Fill([](vec2 p) { return Polygon(p, {{0.46f, 0.24f}, {0.46f, 0.56f}, {0.24f, 0.56f}}) - 0.012f; }, Hex(0xF39A2B));
  // Painted after the mast, whose foot it hides.
  paint.Fill([](vec2 p) { return Polygon(p, {{0.10f, 0.61f}, {0.90f, 0.61f}, {0.74f, 0.80f}, {0.26f, 0.80f}}) - 0.015f; }, wood);
  paint.Fill([](vec2 p) {
    return Union(Capsule(p, {0.14f, 0.88f}, {0.40f, 0.88f}, 0.022f), Capsule(p, {0.56f, 0.88f}, {0.86f, 0.88f}, 0.022f));
  }, sea, {.outline = 0.0f});
}

void Shop(Painter& paint) {
  const vec3 pink = Hex(0xE2568C);
  // The handle is cut off at y 0.40, and the bag painted next reaches up to 0.33 and covers the
  // ends.
  paint.Fill([](vec2 p) { return Intersect(Ring(Circle(p, {0.5f, 0.37f}, 0.15f), 0.032f), p.y - 0.40f); }, Hex(0x7A2447));
  paint.Fill([](vec2 p) { return Polygon(p, {{0.22f, 0.36f}, {0.78f, 0.36f}, {0.84f, 0.85f}, {0.16f, 0.85f}}) - 0.03f; }, pink);
  paint.Fill([](vec2 p) { return Union(Circle(p, {0.37f, 0.45f}, 0.03f), Circle(p, {0.63f, 0.45f}, 0.03f)); }, Hex(0x7A2447), Flat());
  paint.Fill([](vec2 p) { return Star(p, {0.5f, 0.64f}, 0.13f, 0.055f, 0.01f); }, Hex(0xFFE27A), Outlined(Darker(pink, 0.5f)));
}

void StarIcon(Painter& paint) {
  const vec3 gold = Hex(0xFFC83D);
  paint.Fill([](vec2 p) { return Star(p, {0.5f, 0.53f}, 0.42f, 0.18f, 0.03f); }, gold, Outlined(Darker(gold, 0.5f)));
}

void Close(Painter& paint) {
  const vec3 slate = Hex(0x56728F);
  paint.Fill([](vec2 p) { return Circle(p, kCentre, 0.40f); }, slate, Outlined(kInk));
  paint.Fill([](vec2 p) {
    return Union(Capsule(p, {0.34f, 0.34f}, {0.66f, 0.66f}, 0.06f), Capsule(p, {0.66f, 0.34f}, {0.34f, 0.66f}, 0.06f));
  }, vec3(1.0f), {.outline = 0.0f});
}

void Video(Painter& paint) {
  const vec3 screen = Hex(0xF25C54);
  // The stand comes first because its neck runs 0.02 up behind the frame, which ends at y 0.74.
  paint.Fill([](vec2 p) { return Union(Capsule(p, {0.36f, 0.84f}, {0.64f, 0.84f}, 0.03f), Box(p, {0.5f, 0.78f}, {0.04f, 0.06f}, 0.0f)); },
             Hex(0xCED6DE), Outlined(kInk));
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.45f}, {0.40f, 0.29f}, 0.07f); }, Hex(0xF7F9FC), Outlined(kInk));
  paint.Fill([](vec2 p) { return Box(p, {0.5f, 0.45f}, {0.32f, 0.21f}, 0.04f); }, screen, {.outline = 0.0f});
  paint.Fill([](vec2 p) { return Polygon(p, {{0.43f, 0.33f}, {0.43f, 0.57f}, {0.63f, 0.45f}}) - 0.015f; }, vec3(1.0f), {.outline = 0.0f});
}

void Pin(Painter& paint) {
  const vec3 red = Hex(0xE8504A);
  paint.Fill([](vec2 p) {
    const float head = Circle(p, {0.5f, 0.38f}, 0.26f);
    const float point = Polygon(p, {{0.29f, 0.50f}, {0.71f, 0.50f}, {0.5f, 0.90f}});
    // The hole is cut after blending, so the smooth joint cannot fill it in. The top corners of
    // the point lie inside the head and leave no bumps.
    return Subtract(SmoothUnion(head, point, 0.06f), Circle(p, {0.5f, 0.38f}, 0.10f));
  }, red);
}

// A pointing hand, the finger tip at the top left: the tutorial puts the tip on a control.
void Hand(Painter& paint) {
  const vec3 skin = Hex(0xFFD3A8);
  paint.Fill([](vec2 p) {
    // The finger's first end and its radius decide where the tip lands, about (0.16, 0.06) before
    // the outline; changing either moves the spot the hand points at.
    const float finger = Capsule(p, {0.20f, 0.12f}, {0.42f, 0.48f}, 0.075f);
    const float palm = Box(p, {0.58f, 0.66f}, {0.22f, 0.20f}, 0.10f);
    const float thumb = Capsule(p, {0.36f, 0.62f}, {0.44f, 0.74f}, 0.07f);
    return SmoothUnion(SmoothUnion(finger, palm, 0.05f), thumb, 0.03f);
  }, skin, Outlined(kInk));
  paint.Fill([](vec2 p) { return Box(p, {0.84f, 0.72f}, {0.05f, 0.16f}, 0.03f); }, Hex(0x37C8F0), Outlined(kInk));
}

void Unknown(Painter& paint) {
  const vec3 grey = Hex(0x9AA3AD);
  paint.Fill([](vec2 p) { return Box(p, kCentre, {0.36f, 0.36f}, 0.10f); }, grey, Outlined(Darker(grey, 0.5f)));
  paint.Fill([](vec2 p) {
    const vec2 c{0.5f, 0.40f};
    // The removed quadrant is left of x 0.5 and below the arc's centre, as y grows downwards. The
    // stem then starts at y 0.52, where the remaining arc ends.
    const float arc = Subtract(Ring(Circle(p, c, 0.12f), 0.045f), Intersect(p.x - 0.5f, c.y - p.y));  // open at the lower left
    return Union(Union(arc, Capsule(p, {0.5f, 0.52f}, {0.5f, 0.58f}, 0.045f)), Circle(p, {0.5f, 0.71f}, 0.05f));
  }, vec3(1.0f), {.outline = 0.0f});
}

struct Entry {
  std::string_view name;
  void (*draw)(Painter&);
};

// This order is what VectorIconNames reports, and kUnknownIconName has to stay last. The array's
// length follows from the entries, so a new icon needs only its draw function and a line here.
constexpr std::array kIcons{
    Entry{"coin", Coin},   Entry{"diamond", Diamond}, Entry{"ticket", Ticket}, Entry{"noad", NoAd},
    Entry{"clock", ClockIcon}, Entry{"lock", Lock},   Entry{"tick", Tick},     Entry{"gear", Gear},
    Entry{"gift", Gift},   Entry{"wheel", Wheel},     Entry{"chest", Chest},   Entry{"boat", Boat},
    Entry{"shop", Shop},   Entry{"star", StarIcon},   Entry{"close", Close},   Entry{"video", Video},
    Entry{"pin", Pin},     Entry{"hand", Hand},       Entry{kUnknownIconName, Unknown},
};

// Derived from kIcons at compile time, so the two lists cannot drift apart.
constexpr std::array<std::string_view, kIcons.size()> MakeNames() {
  std::array<std::string_view, kIcons.size()> names{};
  for (size_t i = 0; i < kIcons.size(); ++i) names[i] = kIcons[i].name;
  return names;
}
// Lives for the whole run, which keeps the spans from VectorIconNames valid.
constexpr auto kNames = MakeNames();

}  // namespace

std::span<const std::string_view> VectorIconNames() { return kNames; }

// The match is exact and case-sensitive, and kUnknownIconName counts as an icon.
bool IsVectorIcon(std::string_view name) {
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// There is no fallback to the unknown tile: a caller that wants it for a missing name has to ask
// for kUnknownIconName itself.
bool DrawVectorIcon(std::string_view name, int size, std::vector<uint8_t>& rgba) {
  if (size < 8) return false;
  for (const Entry& entry : kIcons)
    if (entry.name == name) {
      Painter painter(size);
      entry.draw(painter);
      painter.Write(rgba);
      return true;
    }
  return false;
}

}  // namespace game
