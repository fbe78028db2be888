// curve.cpp - piecewise straight curves and gradients.
#include "game/ui/widgets/curve.h"

#include <algorithm>
#include <string>

#include "engine/scene/fields.h"

namespace game {

namespace {

// Evaluates piecewise straight curves and colour gradients from keys kept in time order. The
// key-list constructors and both loaders go through this sort, and Evaluate relies on it: it holds
// the end values outside the keys, then scans for the first key at or after the time and blends
// from the one before. The sort is stable, so keys that share a time keep their authored order.
template <class KeyList>
void SortByTime(KeyList& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
}

}  // namespace

Curve::Curve(std::vector<Key> keys) : keys_(std::move(keys)) { SortByTime(keys_); }

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return defaultValue_;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // With keys (0, 0), (0.5, 0.8), (1, 1), time 0.25 is halfway through the first span and gives
  // 0.4. Where two inner keys share a time, the earlier one answers at that exact time and the
  // later one starts the next span.
  for (size_t i = 1; i < keys_.size(); ++i) {
    const Key& b = keys_[i];
    if (time > b.time) continue;
    const Key& a = keys_[i - 1];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    return a.value + (b.value - a.value) * ((time - a.time) / span);
  }
  return keys_.back().value;
}

void Curve::Load(engine::Fields& fields, std::string_view name) {
  const nlohmann::json* raw = fields.Raw(name);
  // An explicit null counts as absent. An empty list does not: it clears the keys, and Evaluate
  // then returns defaultValue_.
  if (!raw || raw->is_null()) return;
  if (!raw->is_array()) {
    fields.Fail(name, "expected a list of [time, value] keys");
    return;
  }
  // Filled aside and moved in only after each key has passed, so a bad key leaves the old curve
  // intact.
  std::vector<Key> keys;
  for (const nlohmann::json& key : *raw) {
    if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number()) {
      fields.Fail(name, "expected a list of [time, value] keys");
      return;
    }
    keys.push_back({key[0].get<float>(), key[1].get<float>()});
  }
  keys_ = std::move(keys);
  SortByTime(keys_);
}

ColorGradient::ColorGradient(std::vector<Key> keys) : keys_(std::move(keys)) { SortByTime(keys_); }

glm::vec4 ColorGradient::Evaluate(float time) const {
  if (keys_.empty()) return glm::vec4(1.0f);
  if (time <= keys_.front().time) return keys_.front().color;
  if (time >= keys_.back().time) return keys_.back().color;
  for (size_t i = 1; i < keys_.size(); ++i) {
    const Key& b = keys_[i];
    if (time > b.time) continue;
    const Key& a = keys_[i - 1];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.color;
    return glm::mix(a.color, b.color, (time - a.time) / span);
  }
  return keys_.back().color;
}

void ColorGradient::Load(engine::Fields& fields, std::string_view name) {
  if (!fields.Has(name)) return;
  std::vector<Key> keys;
  for (engine::Fields& key : fields.Records(name)) keys.push_back({key.Float("time"), key.Color("color")});
  keys_ = std::move(keys);
  SortByTime(keys_);
}

}  // namespace game
