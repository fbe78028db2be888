// curve.h - authored curves and colour gradients over 0..1, for fades and particles.
//
//   Curve fade = Curve::Linear();              // 0 -> 0, 1 -> 1
//   fade.Load(fields, "fadeCurve");            // [[0, 0], [0.5, 0.8], [1, 1]]
//   float alpha = fade.Evaluate(0.25f);
//
//   ColorGradient colors;                      // white, opaque, throughout
//   colors.Load(fields, "ColorOverLifetime");  // [{"time": 0, "color": "#FFFFFF"}, ...]
//
// Keys are joined by straight lines; before the first key and after the last the end values
// hold. An empty curve reads its default value. Keys are sorted by time when loaded. Bad
// authoring (a key that is not [time, value]) fails the load naming the field. Evaluating
// allocates nothing.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Fields;
}

namespace game {

class Curve {
 public:
  struct Key {
    float time = 0.0f;
    float value = 0.0f;
  };

  Curve() = default;
  explicit Curve(float constant) : defaultValue_(constant) {}
  static Curve Linear() { return Curve({{0.0f, 0.0f}, {1.0f, 1.0f}}); }
  static Curve Constant(float value) { return Curve(value); }
  explicit Curve(std::vector<Key> keys);

  float Evaluate(float time) const;
  const std::vector<Key>& Keys() const { return keys_; }
  // Reads [[time, value], ...]; an absent field keeps the curve as it is.
  void Load(engine::Fields& fields, std::string_view name);

 private:
  std::vector<Key> keys_;
  float defaultValue_ = 1.0f;
};

class ColorGradient {
 public:
  struct Key {
    float time = 0.0f;
    glm::vec4 color{1.0f};
  };

  ColorGradient() = default;
  explicit ColorGradient(std::vector<Key> keys);

  glm::vec4 Evaluate(float time) const;
  // Reads [{"time": t, "color": "#RRGGBBAA" or [r, g, b, a]}, ...]; absent keeps it.
  void Load(engine::Fields& fields, std::string_view name);

 private:
  std::vector<Key> keys_;
};

}  // namespace game
