// ui_batch.h - fills a UiDrawList with triangles in as few commands as it can.
//
// Geometry arrives graphic by graphic, in draw order (NextElement() between graphics). Each
// graphic's geometry with one texture and clip is an element, with its screen bounds. End()
// puts every element into the earliest command of its texture and clip that it may join
// without changing what is seen: it can move in front of earlier commands as long as it
// overlaps none of them, so an icon sprite between two texts on the atlas doesn't split the
// text into two commands. Where things overlap, painter's order is kept exactly. Text and
// flat shapes share the glyph atlas, so a whole panel of them is one command.
// Shapes entirely outside the current clip are dropped. Positions are screen pixels; uvs
// 0..1. Every array keeps its capacity, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/draw_list.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class UiBatcher {
 public:
  static constexpr int kMaxPolygon = 16;  // vertices of one convex polygon

  void Begin(UiDrawList& list, glm::vec2 screenSize);
  void End();

  void SetClip(const UiRect& clip) { clip_ = clip; }
  const UiRect& Clip() const { return clip_; }
  bool Visible(const UiRect& screenBounds) const { return Overlaps(screenBounds, clip_); }
  // What follows belongs to the next graphic.
  void NextElement() { open_ = -1; }

  // An axis-aligned rectangle: p0 top-left, p1 bottom-right.
  void AddRect(const UiTexture& texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, uint32_t color);
  // A convex polygon of 3..kMaxPolygon vertices, drawn as a fan.
  void AddPolygon(const UiTexture& texture, const UiVertex* vertices, int count);

 private:
  struct Element {
    const UiTexture* texture;
    glm::vec4 clip;
    UiRect bounds;
    uint32_t firstIndex;  // into indices_
    uint32_t indexCount;
    int next;             // the next element of its command, -1 last
  };
  struct Batch {
    const UiTexture* texture;
    glm::vec4 clip;
    UiRect bounds;
    int first, last;  // its elements, as a chain through Element::next
  };

  Element& Use(const UiTexture& texture);
  static void Grow(UiRect& bounds, glm::vec2 lo, glm::vec2 hi);

  UiDrawList* list_ = nullptr;
  UiRect clip_;
  int open_ = -1;  // the element being filled, -1 none
  std::vector<Element> elements_;
  std::vector<Batch> batches_;
  std::vector<uint32_t> indices_;  // in arrival order; End() regroups them into the list
};

}  // namespace engine
