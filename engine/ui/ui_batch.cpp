/*
 * Gathers shapes in paint order and turns them into few draw commands. Begin must come first;
 * AddRect and AddPolygon append vertices to the list and indices to the current element, and Use
 * opens a new element when the texture or clip changes. End merges elements into batches where the
 * paint order allows it, then writes the indices out batch by batch. Vertices stay where they were
 * added, so index values remain valid after the reordering.
 */
#include "engine/ui/ui_batch.h"

#include <algorithm>

namespace engine {

void UiBatcher::Begin(UiDrawList& list, glm::vec2 screenSize) {
  list_ = &list;
  list.Clear();
  list.canvasSize = screenSize;
  clip_ = {0.0f, 0.0f, screenSize.x, screenSize.y};
  open_ = -1;
  elements_.clear();
  indices_.clear();
}

void UiBatcher::Grow(UiRect& bounds, glm::vec2 lo, glm::vec2 hi) {
  // A negative width marks bounds that hold nothing yet, as Use sets them for a new element.
  if (bounds.width < 0.0f) {
    bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return;
  }
  const glm::vec2 a = glm::min(bounds.Min(), lo), b = glm::max(bounds.Max(), hi);
  bounds = {a.x, a.y, b.x - a.x, b.y - a.y};
}

UiBatcher::Element& UiBatcher::Use(const UiTexture& texture) {
  const glm::vec4 clip{clip_.x, clip_.y, clip_.width, clip_.height};
  if (open_ >= 0) {
    Element& e = elements_[open_];
    if (e.texture == &texture && e.clip == clip) return e;
  }
  // Only the newest element receives indices, so each one owns a contiguous run starting at
  // firstIndex.
  elements_.push_back({&texture, clip, {0.0f, 0.0f, -1.0f, -1.0f}, static_cast<uint32_t>(indices_.size()), 0, -1});
  open_ = static_cast<int>(elements_.size()) - 1;
  return elements_.back();
}

void UiBatcher::AddRect(const UiTexture& texture, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
                        uint32_t color) {
  if (!Visible({p0.x, p0.y, p1.x - p0.x, p1.y - p0.y})) return;
  Element& e = Use(texture);
  UiDrawList& list = *list_;
  const uint32_t base = static_cast<uint32_t>(list.vertices.size());
  list.vertices.push_back({p0, uv0, color});
  list.vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, color});
  list.vertices.push_back({p1, uv1, color});
  list.vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, color});
  // Two triangles share the diagonal from p0 to p1: base 8 gives 8, 9, 10 and 8, 10, 11.
  const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices_.insert(indices_.end(), quad, quad + 6);
  e.indexCount += 6;
  Grow(e.bounds, p0, p1);
}

void UiBatcher::AddPolygon(const UiTexture& texture, const UiVertex* vertices, int count) {
  if (count < 3) return;
  count = std::min(count, kMaxPolygon);
  glm::vec2 lo = vertices[0].position, hi = lo;
  for (int i = 1; i < count; ++i) {
    lo = glm::min(lo, vertices[i].position);
    hi = glm::max(hi, vertices[i].position);
  }
  if (!Visible({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y})) return;
  Element& e = Use(texture);
  UiDrawList& list = *list_;
  const uint32_t base = static_cast<uint32_t>(list.vertices.size());
  list.vertices.insert(list.vertices.end(), vertices, vertices + count);
  // A fan around the first vertex, which suits convex outlines: 5 vertices give 3 triangles, or 9
  // indices.
  for (int i = 1; i + 1 < count; ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
  e.indexCount += static_cast<uint32_t>((count - 2) * 3);
  Grow(e.bounds, lo, hi);
}

void UiBatcher::End() {
  if (!list_) return;
  UiDrawList& list = *list_;
  // Each element joins the earliest command of its kind that nothing between overlaps.
  batches_.clear();
  for (size_t i = 0; i < elements_.size(); ++i) {
    Element& e = elements_[i];
    if (e.indexCount == 0) continue;
    int join = -1;
    for (size_t j = batches_.size(); j-- > 0;) {
      const Batch& b = batches_[j];
      // The match is noted before the overlap test, since joining an overlapping batch of the same
      // kind still draws this element after it. Take X, Y, X by texture: if the last does not
      // overlap Y, it joins the first and two commands remain; if it does, the walk stops at Y and
      // a third is made.
      if (b.texture == e.texture && b.clip == e.clip) join = static_cast<int>(j);
      if (Overlaps(b.bounds, e.bounds)) break;  // it must be drawn after this one
    }
    if (join < 0) {
      batches_.push_back({e.texture, e.clip, e.bounds, static_cast<int>(i), static_cast<int>(i)});
      continue;
    }
    Batch& b = batches_[join];
    // Elements of a batch form a chain through next, in paint order, which the loop below follows.
    elements_[b.last].next = static_cast<int>(i);
    b.last = static_cast<int>(i);
    // The bounds surround all members, so they may report an overlap where no shape touches; that
    // costs a command but not the order.
    Grow(b.bounds, e.bounds.Min(), e.bounds.Max());
  }
  // The commands, their indices gathered in command order.
  list.indices.reserve(indices_.size());
  for (const Batch& b : batches_) {
    UiDrawCommand command;
    command.texture = b.texture->id;
    command.clip = b.clip;
    command.firstIndex = static_cast<uint32_t>(list.indices.size());
    for (int i = b.first; i >= 0; i = elements_[i].next) {
      const Element& e = elements_[i];
      list.indices.insert(list.indices.end(), indices_.begin() + e.firstIndex,
                          indices_.begin() + e.firstIndex + e.indexCount);
    }
    command.indexCount = static_cast<uint32_t>(list.indices.size()) - command.firstIndex;
    list.commands.push_back(command);
    // Each texture is listed once, however many commands use it.
    if (std::find(list.textures.begin(), list.textures.end(), b.texture) == list.textures.end())
      list.textures.push_back(b.texture);
  }
  // Marks the list as finished: another End returns at once, and Begin is needed before adding
  // more.
  list_ = nullptr;
}

}  // namespace engine
