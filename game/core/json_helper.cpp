// json_helper.cpp - the {"Items": [...]} wrapper, JsonPrefs conversions and text reads.
#include "game/core/json_helper.h"

#include <charconv>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/number_chars.h"
#include "engine/log/log.h"
#include "game/core/json_prefs.h"

namespace game {

// ---- JsonPrefs -----------------------------------------------------------------------------

JsonPrefs::JsonPrefs(std::string_view key, std::string_view value) : key(key), value(value) {}

// Stored as decimal text, the form JsonHelper::TryGetInt parses back.
JsonPrefs::JsonPrefs(std::string_view key, int32_t value) : key(key), value(fmt::format("{}", value)) {}

// The parameter hides the member of the same name, hence this->value below. The characters written
// have no terminating zero, so result.ptr marks where the text ends.
JsonPrefs::JsonPrefs(std::string_view key, float value) : key(key) {
  char buffer[32];
  const auto result = engine::ToChars(buffer, buffer + sizeof(buffer), value);
  this->value.assign(buffer, result.ptr);
}

// Starting from an empty object drops whatever json held before. The ordered type then writes
// "key" ahead of "value".
void to_json(nlohmann::ordered_json& json, const JsonPrefs& prefs) {
  json = nlohmann::ordered_json::object();
  json["key"] = prefs.key;
  json["value"] = prefs.value;
}

void to_json(nlohmann::json& json, const JsonPrefs& prefs) { json = {{"key", prefs.key}, {"value", prefs.value}}; }

// at throws when a member is missing and get_to throws when it is not a string. Both are nlohmann
// exceptions, which TryFromJson catches to skip that one element and carry on.
void from_json(const nlohmann::json& json, JsonPrefs& prefs) {
  json.at("key").get_to(prefs.key);
  json.at("value").get_to(prefs.value);
}

// ---- the wrapper ---------------------------------------------------------------------------

std::optional<nlohmann::json> JsonHelper::ParseItems(std::string_view json) {
  // With exceptions off, bad text comes back as a discarded value, which has to be tested before
  // anything else is asked of it.
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    engine::Log::Error("JSON records: the text is not valid JSON");
    return std::nullopt;
  }
  if (!parsed.is_object()) {
    engine::Log::Error("JSON records: expected an object with an \"Items\" array");
    return std::nullopt;
  }
  auto items = parsed.find("Items");
  if (items == parsed.end() || !items->is_array()) {
    engine::Log::Error("JSON records: no \"Items\" array");
    return std::nullopt;
  }
  // The array is moved out of the local document, so its elements are not copied.
  return std::move(*items);
}

// The index is the element's place in the source array; after a skip it no longer matches places
// in the result.
void JsonHelper::ReportSkippedElement(size_t index, const char* reason) {
  engine::Log::Error(fmt::format("JSON records: element {} skipped: {}", index, reason));
}

std::string JsonHelper::Dump(const nlohmann::ordered_json& wrapper, bool prettyPrint) {
  // Replace, not throw, on text that is not UTF-8: a snapshot must always come out.
  return wrapper.dump(prettyPrint ? 4 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Doubled braces are fmt's escape for a single one; the lone {} takes the text. An empty text
// gives {"Items":}, which ParseItems rejects.
std::string JsonHelper::FixJson(std::string_view text) { return fmt::format("{{\"Items\":{}}}", text); }

// ---- text values ---------------------------------------------------------------------------

namespace {

// The result is a view into the caller's characters, so it lives only as long as they do.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// from_chars takes no leading '+', but a saved or typed number may carry one.
std::string_view WithoutPlus(std::string_view text) {
  // "+5" becomes "5". "+-5" keeps its plus so that the parser refuses it instead of reading -5,
  // and a lone "+" is left to fail as well.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

// Shared by the integer and float reads. `out` is written only on success, so a failed read leaves
// the caller's value as it was.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
  text = WithoutPlus(Trim(text));
  if (text.empty()) return false;
  T value{};
  const char* end = text.data() + text.size();
  std::from_chars_result result;
  if constexpr (std::is_floating_point_v<T>)
    result = engine::FromChars(text.data(), end, value);
  else
    result = std::from_chars(text.data(), end, value);
  // Both tests are needed: "42px" parses without an error but stops before the end, as does "1.5"
  // read as an integer, while 3000000000 is consumed whole but reports out of range for int32_t.
  if (result.ec != std::errc() || result.ptr != end) return false;
  out = value;
  return true;
}

}  // namespace

bool JsonHelper::TryGetInt(std::string_view text, int32_t& out) { return ParseWhole(text, out); }

bool JsonHelper::TryGetFloat(std::string_view text, float& out) { return ParseWhole(text, out); }

// Empty, malformed and overflowing texts all give the default, with no log line.
int32_t JsonHelper::GetInt(std::string_view text, int32_t defaultValue) {
  int32_t value = 0;
  return TryGetInt(text, value) ? value : defaultValue;
}

float JsonHelper::GetFloat(std::string_view text, float defaultValue) {
  float value = 0.0f;
  return TryGetFloat(text, value) ? value : defaultValue;
}

// Goes through the integer parse, so " +1 " is true, while the word "true" is not a number and
// gives the default.
bool JsonHelper::GetBool(std::string_view text, bool defaultValue) {
  int32_t value = 0;
  return TryGetInt(text, value) ? value == 1 : defaultValue;
}

std::string JsonHelper::GetString(std::string_view text, std::string_view /*defaultValue*/) {
  return std::string(text);
}

}  // namespace game
