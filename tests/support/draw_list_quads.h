// draw_list_quads.h - rectangles written straight into a UiDrawList, for the tests and benches
// that hand the renderer an interface of their own.
//
//   const uint32_t first = static_cast<uint32_t>(list.indices.size());
//   support::AppendRect(list, {0, 0}, {64, 96}, color);  // two triangles, uv 0..1
//   list.commands.push_back({texture, first, 6, clip});
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/ui/draw_list.h"

namespace support {

// Corners from p0 (top-left) clockwise; the texture coordinates run from uv0 to uv1 across it.
inline void AppendRect(engine::UiDrawList& list, glm::vec2 p0, glm::vec2 p1, uint32_t color,
                       glm::vec2 uv0 = {0.0f, 0.0f}, glm::vec2 uv1 = {1.0f, 1.0f}) {
  const uint32_t base = static_cast<uint32_t>(list.vertices.size());
  list.vertices.push_back({p0, uv0, color});
  list.vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, color});
  list.vertices.push_back({p1, uv1, color});
  list.vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, color});
  for (const uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + corner);
}

}  // namespace support
