// json_helper.h - arrays of plain records in the {"Items": [...]} wrapper, and lenient reads
// of text values.
//
//   std::string text = JsonHelper::ToJson(records);                 // {"Items":[...]}
//   std::vector<JsonPrefs> back = JsonHelper::FromJson<JsonPrefs>(text);
//   size_t skipped = 0;
//   auto maybe = JsonHelper::TryFromJson<JsonPrefs>(text, &skipped);  // tells failure apart
//   std::string wrapped = JsonHelper::FixJson("[1,2]");              // {"Items":[1,2]}
//   int n = JsonHelper::GetInt("42", 0);                             // 42; "x" gives 0
//
// A record type T works when nlohmann can convert it: from_json(const nlohmann::json&, T&)
// for reading and to_json(nlohmann::ordered_json&, const T&) for writing (ordered, so members
// keep the order they are written in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

class JsonHelper {
 public:
  // The "Items" array of a wrapper text. Nothing (and an error line) when the text is not
  // JSON, not an object, or has no "Items" array. Elements that do not convert to T are left
  // out, logged, and counted in *skipped when it is given.
  template <class T>
  static std::optional<std::vector<T>> TryFromJson(std::string_view json, size_t* skipped = nullptr) {
    if (skipped) *skipped = 0;
    std::optional<nlohmann::json> items = ParseItems(json);
    if (!items) return std::nullopt;
    std::vector<T> result;
    result.reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
      try {
        result.push_back((*items)[i].template get<T>());
      } catch (const nlohmann::json::exception& error) {
        ReportSkippedElement(i, error.what());
        if (skipped) ++*skipped;
      }
    }
    return result;
  }
  // As TryFromJson, with an empty array when the text can't be read.
  template <class T>
  static std::vector<T> FromJson(std::string_view json) {
    std::optional<std::vector<T>> items = TryFromJson<T>(json);
    return items ? std::move(*items) : std::vector<T>();
  }
  // The wrapper object holding the array, compact or indented by four spaces.
  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const T& item : array) items.push_back(item);
    nlohmann::ordered_json wrapper;
    wrapper["Items"] = std::move(items);
    return Dump(wrapper, prettyPrint);
  }

  // A bare array text in the wrapper: "{\"Items\":" + text + "}". The text is not checked.
  static std::string FixJson(std::string_view text);

  // Text values: surrounding blanks are allowed; anything else that is not a number gives
  // the default.
  static int32_t GetInt(std::string_view text, int32_t defaultValue);
  static float GetFloat(std::string_view text, float defaultValue);
  // True when the text is the integer 1, false for any other integer, the default otherwise.
  static bool GetBool(std::string_view text, bool defaultValue);
  // The text itself (the default is never needed: any text is a text).
  static std::string GetString(std::string_view text, std::string_view defaultValue);

  // Strict forms for callers that must know: true (and `out` set) only for a whole number.
  static bool TryGetInt(std::string_view text, int32_t& out);
  static bool TryGetFloat(std::string_view text, float& out);

 private:
  static std::optional<nlohmann::json> ParseItems(std::string_view json);
  static void ReportSkippedElement(size_t index, const char* reason);
  static std::string Dump(const nlohmann::ordered_json& wrapper, bool prettyPrint);
};

}  // namespace game
