// palette.h - named colours for meshes, and the colour texts content uses.
//
//   content/palettes/island.json:  { "colors": { "grass": "#6cb84a", "sand": "#e8d39a" } }
//
//   engine::Palette palette;
//   std::string error;
//   palette.Load(json, error);             // false and a message on a bad file
//   palette.Find("grass");                 // linear colour, or null when absent
//
// Authored colours are display (sRGB) colours, written "#RRGGBB", "#RRGGBBAA" or as an
// array [r, g, b] / [r, g, b, a] of 0..1 values. The renderer lights in linear space, so
// every colour is turned linear when read (alpha stays as written).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {

// Display colour to linear and back (the sRGB curve; alpha untouched).
glm::vec3 SrgbToLinear(const glm::vec3& c);
glm::vec3 LinearToSrgb(const glm::vec3& c);

// Reads a display colour ("#RRGGBB", "#RRGGBBAA", [r, g, b(, a)]) as a linear colour.
// False when the value is none of those (out is left alone).
bool ParseColorValue(const nlohmann::json& value, glm::vec4& out);

class Palette {
 public:
  // Replaces the contents with the "colors" object of a palette file. False with a message
  // naming the bad entry; the palette keeps the entries read before it.
  bool Load(const nlohmann::json& file, std::string& error);

  void Set(std::string name, const glm::vec4& linearColor);
  const glm::vec4* Find(std::string_view name) const;
  size_t Size() const { return colors_.size(); }

 private:
  std::vector<std::pair<std::string, glm::vec4>> colors_;  // few entries: a list is quickest
};

}  // namespace engine
