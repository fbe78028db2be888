/*
 * Turns a JSON clip description into an AnimationClip and samples its tracks at a given time.
 * ParseAnimationClip checks the clip's own fields and passes each track to ReadTrack, which has
 * ReadValue pack every key value into a vec4, whatever the property. Problems are appended to the
 * caller's list and reading goes on where it can, so one pass may report several, but a single one
 * makes the result null. Sample depends on the key order that ReadTrack establishes.
 */
#include "engine/anim/animation_clip.h"

#include "engine/core/hex_color.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

struct NamedProperty {
  std::string_view name;
  AnimatedProperty property;
};
// Names match exactly, including case. A new property needs an entry here, a case in ReadValue and
// a place in the error text of ReadTrack.
constexpr NamedProperty kProperties[] = {
    {"position", AnimatedProperty::Position}, {"scale", AnimatedProperty::Scale},
    {"rotation", AnimatedProperty::Rotation}, {"alpha", AnimatedProperty::Alpha},
    {"color", AnimatedProperty::Color},       {"active", AnimatedProperty::Active},
};

// "#RRGGBB" or "#RRGGBBAA"; says whether the text gave an alpha of its own.
bool ParseClipColor(std::string_view text, glm::vec4& out, bool& hasAlpha) {
  if (!ParseHexColor(text, out)) return false;
  // Nine characters are the # and eight digits: "#F4C01C80" has an alpha, "#F4C01C" has none.
  hasAlpha = text.size() == 9;
  return true;
}

// Needs count to be at most 4, the size of out. The length must match exactly. Components are
// written as they are checked, so a failure can leave out partly changed; components past count
// keep their value.
bool ReadNumbers(const nlohmann::json& data, size_t count, glm::vec4& out) {
  if (!data.is_array() || data.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!data[i].is_number()) return false;
    out[static_cast<int>(i)] = data[i].get<float>();
  }
  return true;
}

// Reads a key value for the property; returns the problem, or empty.
std::string ReadValue(AnimatedProperty property, const nlohmann::json& data, glm::vec4& out,
                      bool& hasAlpha) {
  // The fourth component stays 1 for properties that fill only three.
  out = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  hasAlpha = true;
  switch (property) {
    case AnimatedProperty::Position:
    case AnimatedProperty::Rotation:
      return ReadNumbers(data, 3, out) ? "" : "expected [x, y, z]";
    case AnimatedProperty::Scale:
      if (data.is_number()) {
        // One number scales all axes alike: 2 becomes (2, 2, 2).
        out = glm::vec4(glm::vec3(data.get<float>()), 1.0f);
        return "";
      }
      return ReadNumbers(data, 3, out) ? "" : "expected a number or [x, y, z]";
    case AnimatedProperty::Alpha:
      if (!data.is_number()) return "expected a number";
      out.x = data.get<float>();
      return "";
    case AnimatedProperty::Color:
      if (data.is_string()) {
        return ParseClipColor(data.get<std::string>(), out, hasAlpha) ? ""
                                                                     : "expected \"#RRGGBB\" or \"#RRGGBBAA\"";
      }
      if (ReadNumbers(data, 4, out)) return "";
      if (ReadNumbers(data, 3, out)) {
        // Set again because a four-element list with a bad entry, or any earlier attempt, must not
        // decide the alpha of a three-number colour.
        out.a = 1.0f;
        hasAlpha = false;
        return "";
      }
      return "expected a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]";
    case AnimatedProperty::Active:
      if (data.is_boolean()) {
        out.x = data.get<bool>() ? 1.0f : 0.0f;
        return "";
      }
      if (data.is_number()) {
        // Numbers switch at one half: 0.5 is on, 0.49 is off.
        out.x = data.get<float>() >= 0.5f ? 1.0f : 0.0f;
        return "";
      }
      return "expected true or false";
  }
  return "unknown property";
}

// Reads one track into `track`; problems go to errors with the given prefix.
bool ReadTrack(const nlohmann::json& data, const std::string& where, AnimationTrack& track,
               std::vector<std::string>& errors) {
  if (!data.is_object()) {
    errors.push_back(where + ": expected an object");
    return false;
  }
  if (auto it = data.find("path"); it != data.end()) {
    if (!it->is_string()) {
      errors.push_back(where + ": field \"path\": expected a text");
      return false;
    }
    track.path = it->get<std::string>();
  }
  const auto property = data.find("property");
  if (property == data.end() || !property->is_string()) {
    errors.push_back(where + ": field \"property\": expected one of position, scale, rotation, alpha, color, active");
    return false;
  }
  const auto named = AnimatedPropertyFromName(property->get<std::string>());
  if (!named) {
    errors.push_back(fmt::format("{}: field \"property\": unknown property \"{}\"", where,
                                 property->get<std::string>()));
    return false;
  }
  // Must be set before the keys are read, since ReadValue interprets each value by it.
  track.property = *named;
  const auto keys = data.find("keys");
  if (keys == data.end() || !keys->is_array() || keys->empty()) {
    errors.push_back(where + ": field \"keys\": expected a list of at least one key");
    return false;
  }
  bool ok = true;
  int withAlpha = 0;
  for (size_t k = 0; k < keys->size(); ++k) {
    const nlohmann::json& key = (*keys)[k];
    const std::string keyWhere = fmt::format("{}: key {}", where, k + 1);
    Keyframe frame;
    // For a key that is not an object this iterator is only a placeholder; the first test below
    // short-circuits before it is used.
    const auto time = key.is_object() ? key.find("time") : key.end();
    if (!key.is_object() || time == key.end() || !time->is_number() || time->get<float>() < 0.0f) {
      errors.push_back(keyWhere + ": field \"time\": expected a number of seconds, 0 or more");
      ok = false;
      // Skips only this key, so later keys are still checked; ok then rejects the whole track
      // after the loop.
      continue;
    }
    frame.time = time->get<float>();
    const auto value = key.find("value");
    bool hasAlpha = true;
    const std::string problem =
        value == key.end() ? std::string("missing") : ReadValue(track.property, *value, frame.value, hasAlpha);
    if (!problem.empty()) {
      errors.push_back(fmt::format("{}: field \"value\": {}", keyWhere, problem));
      ok = false;
      continue;
    }
    if (hasAlpha) ++withAlpha;
    if (auto ease = key.find("ease"); ease != key.end()) {
      const std::string name = ease->is_string() ? ease->get<std::string>() : "";
      const auto parsed = ParseEasing(name);
      // Step is a hold flag rather than a curve, so it is tested before the parsed easing.
      if (name == "Step") {
        frame.step = true;
      } else if (parsed) {
        frame.ease = *parsed;
      } else {
        errors.push_back(fmt::format("{}: field \"ease\": unknown easing \"{}\"", keyWhere, name));
        ok = false;
        continue;
      }
    }
    // Overrides any easing given, so an on/off value is never blended to something between 0 and
    // 1.
    if (track.property == AnimatedProperty::Active) frame.step = true;
    track.keys.push_back(frame);
  }
  if (!ok) return false;
  if (track.property == AnimatedProperty::Color) {
    // Of three colour keys, none or all three may carry an alpha; one or two are refused.
    // Non-colour keys also raise withAlpha, which is why it is read only here.
    if (withAlpha != 0 && withAlpha != static_cast<int>(track.keys.size())) {
      errors.push_back(where + ": field \"keys\": either every colour has an alpha or none has");
      return false;
    }
    track.colorWithoutAlpha = withAlpha == 0;
  }
  // Sample needs ascending times. Stability keeps keys of equal time in file order, which allows a
  // jump: with keys at 0, 1, 1 and 2, sampling at 1 gives the third key's value.
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  return true;
}

}  // namespace

std::optional<AnimatedProperty> AnimatedPropertyFromName(std::string_view name) {
  for (const auto& entry : kProperties)
    if (entry.name == name) return entry.property;
  return std::nullopt;
}

glm::vec4 AnimationTrack::Sample(float time) const {
  if (keys.empty()) return glm::vec4(0.0f);
  // Outside the keyed range the nearest end value holds. These two returns also cover a track with
  // one key.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The last key at or before `time` (keys are few: a linear walk is the fastest).
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
  const Keyframe& from = keys[i];
  // In range because time is before the last key here, so the walk stops at least one key short of
  // the end.
  const Keyframe& to = keys[i + 1];
  const float span = to.time - from.time;
  if (span <= 0.0f) return to.value;
  if (from.step) return from.value;
  // The easing of the earlier key shapes the stretch up to the next one. Between keys at 1 and 3,
  // time 1.5 is a fraction of 0.25 before easing.
  const float eased = static_cast<float>(Ease(from.ease, (time - from.time) / span));
  return glm::mix(from.value, to.value, eased);
}

std::shared_ptr<AnimationClip> ParseAnimationClip(const nlohmann::json& data, std::string_view where,
                                                  std::vector<std::string>& errors) {
  if (!data.is_object()) {
    errors.push_back(fmt::format("{}: a clip must be an object", where));
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  const auto name = data.find("name");
  if (name == data.end() || !name->is_string() || name->get<std::string>().empty()) {
    errors.push_back(fmt::format("{}: clip without a \"name\"", where));
    return nullptr;
  }
  clip->name = name->get<std::string>();
  const std::string clipWhere = fmt::format("{}: clip \"{}\"", where, clip->name);
  bool ok = true;
  if (auto loop = data.find("loop"); loop != data.end()) {
    if (loop->is_boolean()) {
      clip->loop = loop->get<bool>();
    } else {
      errors.push_back(clipWhere + ": field \"loop\": expected true or false");
      ok = false;
    }
  }
  if (auto tracks = data.find("tracks"); tracks != data.end()) {
    if (!tracks->is_array()) {
      errors.push_back(clipWhere + ": field \"tracks\": expected a list");
      return nullptr;
    }
    for (size_t t = 0; t < tracks->size(); ++t) {
      AnimationTrack track;
      if (ReadTrack((*tracks)[t], fmt::format("{}: track {}", clipWhere, t + 1), track, errors))
        clip->tracks.push_back(std::move(track));
      else
        ok = false;
    }
  }
  float lastKey = 0.0f;
  // back() is valid and the latest key, because ReadTrack succeeds only with at least one key and
  // sorts them. A clip without tracks gets length 0.
  for (const AnimationTrack& track : clip->tracks) lastKey = std::max(lastKey, track.keys.back().time);
  clip->length = lastKey;
  if (auto length = data.find("length"); length != data.end()) {
    if (length->is_number() && length->get<float>() >= 0.0f) {
      // A given length replaces the derived one even when shorter: keys up to 1.5 with "length": 1
      // make a clip of 1 second.
      clip->length = length->get<float>();
    } else {
      errors.push_back(clipWhere + ": field \"length\": expected a number of seconds, 0 or more");
      ok = false;
    }
  }
  return ok ? clip : nullptr;
}

}  // namespace engine
