// json_prefs.h - one saved key and its value as text: the element of a wallet snapshot.
//
//   std::vector<JsonPrefs> items{{"player_diamonds", 25}, {"useSimpleAd", 1}};
//   std::string json = JsonHelper::ToJson(items);
//   // {"Items":[{"key":"player_diamonds","value":"25"},{"key":"useSimpleAd","value":"1"}]}
//
// Each element serialises as an object with the string members "key" and "value", in that
// order. Reading one needs both members as strings; anything else is not a JsonPrefs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace game {

struct JsonPrefs {
  std::string key;
  std::string value;

  JsonPrefs() = default;
  JsonPrefs(std::string_view key, std::string_view value);
  // The integer in decimal.
  JsonPrefs(std::string_view key, int32_t value);
  // The float's shortest round-trip text ("0.1", "1e+30").
  JsonPrefs(std::string_view key, float value);

  bool operator==(const JsonPrefs&) const = default;
};

void to_json(nlohmann::ordered_json& json, const JsonPrefs& prefs);
void to_json(nlohmann::json& json, const JsonPrefs& prefs);
// Throws nlohmann::json::exception when a member is missing or not a string (JsonHelper
// catches it and skips the element).
void from_json(const nlohmann::json& json, JsonPrefs& prefs);

}  // namespace game
