// animation_clip.h - keyframed property clips, as authored in content/animations/*.json.
//
//   {"name": "Pop", "loop": false, "length": 0.3,
//    "tracks": [
//      {"property": "scale", "keys": [{"time": 0, "value": 1},
//                                     {"time": 0.15, "value": 1.2, "ease": "OutQuad"},
//                                     {"time": 0.3, "value": 1}]},
//      {"path": "Glow", "property": "active", "keys": [{"time": 0, "value": true}]}]}
//
// A track animates one property of the animator's object or of a descendant ("path": names
// joined by "/", as SceneObject::Find takes them; empty or absent: the object itself):
//   position  local position, [x, y, z]
//   scale     local scale, [x, y, z] or one number for all three
//   rotation  local rotation as Euler degrees [x, y, z] (blended per angle, so 0 -> 360 spins)
//   alpha     a number, through the object's Tintable
//   color     "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] in 0..1, through the Tintable;
//             a track whose keys have no alpha leaves the alpha alone
//   active    true / false (or 1 / 0); always stepped
// Keys are sorted by time. A key's "ease" shapes the way from it to the next key: any easing
// name of engine/tween/easing.h ("Linear", the default, "OutQuad", "OutBack", ...) or "Step"
// (hold the value until the next key). Before the first key a track holds the first value,
// after the last the last one. "length" defaults to the last key's time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/tween/easing.h"

namespace engine {

enum class AnimatedProperty { Position, Scale, Rotation, Alpha, Color, Active };

std::optional<AnimatedProperty> AnimatedPropertyFromName(std::string_view name);

struct Keyframe {
  float time = 0.0f;           // seconds from the clip's start
  glm::vec4 value{0.0f};       // xyz for vectors, x for alpha and active, rgba for colours
  Easing ease = Easing::Linear;  // from this key to the next
  bool step = false;             // hold this value until the next key
};

struct AnimationTrack {
  std::string path;            // child path from the animator's object; empty: the object
  AnimatedProperty property = AnimatedProperty::Position;
  bool colorWithoutAlpha = false;  // color tracks: keys gave only r, g, b
  std::vector<Keyframe> keys;  // sorted by time, never empty

  glm::vec4 Sample(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
};

// Reads one clip. Problems are appended to `errors` as "<where>: clip "<name>": ..." and give
// an empty result.
std::shared_ptr<AnimationClip> ParseAnimationClip(const nlohmann::json& data, std::string_view where,
                                                  std::vector<std::string>& errors);

}  // namespace engine
