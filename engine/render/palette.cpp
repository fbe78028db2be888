#include "engine/render/palette.h"

#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

float ChannelToLinear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ChannelToSrgb(float c) {
  c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(std::string_view text, glm::vec4& out) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

}  // namespace

glm::vec3 SrgbToLinear(const glm::vec3& c) {
  return {ChannelToLinear(c.r), ChannelToLinear(c.g), ChannelToLinear(c.b)};
}

glm::vec3 LinearToSrgb(const glm::vec3& c) {
  return {ChannelToSrgb(c.r), ChannelToSrgb(c.g), ChannelToSrgb(c.b)};
}

bool ParseColorValue(const nlohmann::json& value, glm::vec4& out) {
  glm::vec4 display{1.0f};
  if (value.is_string()) {
    if (!ParseHex(value.get_ref<const std::string&>(), display)) return false;
  } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return false;
      display[static_cast<int>(i)] = value[i].get<float>();
    }
  } else {
    return false;
  }
  out = glm::vec4(SrgbToLinear(glm::vec3(display)), display.a);
  return true;
}

bool Palette::Load(const nlohmann::json& file, std::string& error) {
  colors_.clear();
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

const glm::vec4* Palette::Find(std::string_view name) const {
  for (const auto& [existing, color] : colors_)
    if (existing == name) return &color;
  return nullptr;
}

}  // namespace engine
