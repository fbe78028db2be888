// hex_color.h - colours written as text: "#RRGGBB" or "#RRGGBBAA".
//
// Scene fields, palettes, animation clips and rich-text tags all take this form. Channels come
// back in 0..1 as written (no colour-space change); alpha is 1 when the text has none.
#pragma once

#include <string_view>

#include <glm/vec4.hpp>

namespace engine {

// False (and `out` untouched) when the text is not exactly one of the two forms.
bool ParseHexColor(std::string_view text, glm::vec4& out);

}  // namespace engine
