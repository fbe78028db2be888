// ui_geometry.h - rectangles, 2D affine maps and alignment for the UI.
//
// Every UI coordinate has its origin at the top-left and y growing downwards: layout rects are
// in canvas units (the reference canvas, 1080 wide by default), screen points in window pixels.
// An Affine2 maps a UI object's layout space to the screen; it carries the canvas scale and
// the scale, rotation and offset of the object and its parents.
#pragma once

#include <cmath>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

struct UiRect {
  float x = 0.0f;       // left
  float y = 0.0f;       // top
  float width = 0.0f;
  float height = 0.0f;

  glm::vec2 Min() const { return {x, y}; }
  glm::vec2 Max() const { return {x + width, y + height}; }
  glm::vec2 Size() const { return {width, height}; }
  glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // A point of the rect given in 0..1 of its size ((0, 0) top-left, (1, 1) bottom-right).
  glm::vec2 PointAt(glm::vec2 normalized) const { return {x + width * normalized.x, y + height * normalized.y}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const UiRect&) const = default;
};

// x' = m00 x + m01 y + tx,  y' = m10 x + m11 y + ty
struct Affine2 {
  float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
  float tx = 0.0f, ty = 0.0f;

  static Affine2 Translation(glm::vec2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
  static Affine2 Scale(glm::vec2 s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
  // Positive angles turn clockwise on the screen (y points down).
  static Affine2 Rotation(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c, -s, s, c, 0.0f, 0.0f};
  }

  glm::vec2 Apply(glm::vec2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
  glm::vec2 ApplyVector(glm::vec2 v) const { return {m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y}; }
  // (this * other)(p) == this(other(p))
  Affine2 operator*(const Affine2& o) const {
    return {m00 * o.m00 + m01 * o.m10, m00 * o.m01 + m01 * o.m11,
            m10 * o.m00 + m11 * o.m10, m10 * o.m01 + m11 * o.m11,
            m00 * o.tx + m01 * o.ty + tx, m10 * o.tx + m11 * o.ty + ty};
  }
  // A map that squashes everything to a line has no inverse: the identity comes back, so a
  // hit test on a zero-scaled control misses instead of dividing by zero.
  Affine2 Inverse() const {
    const float det = m00 * m11 - m01 * m10;
    if (std::fabs(det) < 1e-12f) return {0.0f, 0.0f, 0.0f, 0.0f, -1e30f, -1e30f};
    const float inv = 1.0f / det;
    Affine2 r{m11 * inv, -m01 * inv, -m10 * inv, m00 * inv, 0.0f, 0.0f};
    r.tx = -(r.m00 * tx + r.m01 * ty);
    r.ty = -(r.m10 * tx + r.m11 * ty);
    return r;
  }
  bool AxisAligned() const { return m01 == 0.0f && m10 == 0.0f; }
  bool operator==(const Affine2&) const = default;
};

// The screen bounding box of a layout rect under a map.
inline UiRect TransformedBounds(const Affine2& map, const UiRect& r) {
  const glm::vec2 a = map.Apply(r.Min()), b = map.Apply({r.x + r.width, r.y});
  const glm::vec2 c = map.Apply(r.Max()), d = map.Apply({r.x, r.y + r.height});
  const glm::vec2 lo = glm::min(glm::min(a, b), glm::min(c, d));
  const glm::vec2 hi = glm::max(glm::max(a, b), glm::max(c, d));
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

inline UiRect Intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::fmax(a.x, b.x), y0 = std::fmax(a.y, b.y);
  const float x1 = std::fmin(a.x + a.width, b.x + b.width), y1 = std::fmin(a.y + a.height, b.y + b.height);
  return {x0, y0, std::fmax(0.0f, x1 - x0), std::fmax(0.0f, y1 - y0)};
}

inline bool Overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Where content sits inside a box: text in a label, children in a layout group.
enum class UiAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// 0 left, 0.5 centre, 1 right.
inline float HorizontalFactor(UiAlignment a) {
  const int column = static_cast<int>(a) % 3;
  return column * 0.5f;
}
// 0 top, 0.5 middle, 1 bottom.
inline float VerticalFactor(UiAlignment a) {
  const int row = static_cast<int>(a) / 3;
  return row * 0.5f;
}

// "TopLeft", "Top", ..., "BottomRight" (case-insensitive; "Middle" means "Center",
// "UpperLeft"/"LowerRight" style names too). False for anything else.
bool ParseAlignment(std::string_view text, UiAlignment& out);

}  // namespace engine
