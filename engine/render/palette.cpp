/*
 * Turns authored display colours into the linear values used for lighting, and keeps them in a
 * list by name. Palette::Load passes each JSON entry to ParseColorValue, which fills a display
 * colour and converts its red, green and blue through the sRGB curve; Set then stores the result.
 * Set replaces a colour whose name is already there, so Find has at most one match to meet.
 */
#include "engine/render/palette.h"

#include "engine/core/hex_color.h"

#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

float ChannelToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ChannelToSrgb(float c) {
  // Clamped first so that pow never gets a negative base; an over-bright 1.7 comes out as 1.
  c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}



}  // namespace

glm::vec3 SrgbToLinear(const glm::vec3& c) {
  return {ChannelToLinear(c.r), ChannelToLinear(c.g), ChannelToLinear(c.b)};
}

glm::vec3 LinearToSrgb(const glm::vec3& c) {
  return {ChannelToSrgb(c.r), ChannelToSrgb(c.g), ChannelToSrgb(c.b)};
}

bool ParseColorValue(const nlohmann::json& value, glm::vec4& out) {
  // Alpha starts at 1, so a three-number array comes out opaque.
  glm::vec4 display{1.0f};
  if (value.is_string()) {
    if (!ParseHexColor(value.get_ref<const std::string&>(), display)) return false;
  } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return false;
      display[static_cast<int>(i)] = value[i].get<float>();
    }
  } else {
    return false;
  }
  // An authored 0.5 becomes about 0.214 here.
  out = glm::vec4(SrgbToLinear(glm::vec3(display)), display.a);
  return true;
}

bool Palette::Load(const nlohmann::json& file, std::string& error) {
  colors_.clear();
  // Only an object is searched; otherwise end() stands in, and the test below returns before the
  // iterator is read.
  const auto colors = file.is_object() ? file.find("colors") : file.end();
  if (!file.is_object() || colors == file.end() || !colors->is_object()) {
    error = "expected an object \"colors\"";
    return false;
  }
  for (const auto& [name, value] : colors->items()) {
    glm::vec4 color;
    if (!ParseColorValue(value, color)) {
      error = fmt::format("colour \"{}\": expected \"#RRGGBB\" or [r, g, b]", name);
      return false;
    }
    Set(name, color);
  }
  return true;
}

void Palette::Set(std::string name, const glm::vec4& linearColor) {
  for (auto& [existing, color] : colors_) {
    if (existing == name) {
      color = linearColor;
      return;
    }
  }
  colors_.emplace_back(std::move(name), linearColor);
}

// The pointer leads into colors_, so a Load, or a Set that adds a name, can leave it dangling.
const glm::vec4* Palette::Find(std::string_view name) const {
  for (const auto& [existing, color] : colors_)
    if (existing == name) return &color;
  return nullptr;
}

}  // namespace engine
