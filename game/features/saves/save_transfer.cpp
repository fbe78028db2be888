/*
 * Turns a preference table into one line of text and back, and compares or applies the table that
 * comes out. ExportSave sorts the entries, writes them as JSON records, encodes those as base64url
 * and adds a checksum; ReadSaveText checks and undoes these layers from the outside in and gives
 * either a table or a reason for refusing. CompareSaves only reads its two tables, while ApplySave
 * is the one function here that changes the store, so differences can be shown before anything is
 * replaced. IsTravellingKey is the filter these paths share: it keeps device keys out of the text
 * and leaves them alone on import.
 */
#include "game/features/saves/save_transfer.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/number_chars.h"
#include "engine/prefs/preference_store.h"
#include "game/core/game_controller.h"
#include "game/core/json_prefs.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {
namespace {

// The line is this marker, the format number, the payload, eight hex digits and the end marker,
// with dots between. The payload's alphabet has no dot, so once the end marker is cut off, the
// last dot parts payload from checksum.
constexpr std::string_view kBegin = "ISLANDSAVE.";
constexpr std::string_view kEnd = ".END";
// A character's position is its six-bit value, for Encode and Decode alike. Reordering the
// alphabet would make lines exported earlier decode to other bytes.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// ---- [checksum] ---------------------------------------------------------------------------

uint32_t Crc32(std::string_view bytes) {
  // Built once, on the first call. Entry i holds the result of pushing byte i through eight
  // one-bit steps, which lets the loop below take a whole byte at a time.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// ---- [base64url] --------------------------------------------------------------------------

std::string Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Three bytes make 24 bits, read out as four groups of six from the top: "Man" becomes "TWFu".
    const uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[(n >> shift) & 63u];
  }
  // No '=' padding is written: one leftover byte gives two characters and two give three, so 4
  // bytes become 6 characters.
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kBase64[(n >> 18) & 63u];
    out += kBase64[(n >> 12) & 63u];
    if (rest == 2) out += kBase64[(n >> 6) & 63u];
  }
  return out;
}

std::optional<std::string> Decode(std::string_view text) {
  // A single character over a multiple of four carries six bits, too few for a byte, so Encode
  // can't have made such a length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const char* found = std::strchr(kBase64, c);
    // strchr also finds the string's closing zero, which would pass as the value 64, so a zero
    // character needs its own test.
    if (c == '\0' || found == nullptr) return std::nullopt;
    // Bits already written out stay above the `held` lowest ones and are masked away or shifted
    // off the top. Over four characters `held` goes 6, 12 to 4, 10 to 2, 8 to 0, giving three
    // bytes; bits left at the end are dropped.
    bits = (bits << 6) | static_cast<uint32_t>(found - kBase64);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFFu);
    }
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) out += fmt::format("{:02x}", static_cast<unsigned char>(c));
  return out;
}

std::optional<std::string> Unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    // Both characters must be used: "4g" stops after the 4 and is refused.
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (error != std::errc() || end != text.data() + i + 2) return std::nullopt;
    out += static_cast<char>(value);
  }
  return out;
}

// With its default settings the JSON library throws when it dumps text that isn't valid UTF-8, so
// a trial dump serves as the test.
bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// ---- [records] ----------------------------------------------------------------------------

nlohmann::ordered_json Record(const std::string& key, const engine::PreferenceValue& value) {
  nlohmann::ordered_json record;
  // Invalid UTF-8 would make ExportSave's final dump throw, so such a key travels as hex and is
  // flagged by "keyHex". A value needs no flag, since its type "hex" says the same.
  const bool plainKey = IsUtf8(key);
  record["key"] = plainKey ? key : Hex(key);
  if (const int32_t* number = std::get_if<int32_t>(&value)) {
    record["type"] = "int";
    record["value"] = JsonPrefs(key, *number).value;
  } else if (const float* real = std::get_if<float>(&value)) {
    record["type"] = "float";
    record["value"] = JsonPrefs(key, *real).value;
  } else {
    const std::string& text = std::get<std::string>(value);
    const bool plain = IsUtf8(text);
    record["type"] = plain ? "string" : "hex";
    record["value"] = plain ? text : Hex(text);
  }
  if (!plainKey) record["keyHex"] = true;
  return record;
}

// One record into the table; false when it doesn't make sense.
bool ReadRecord(const nlohmann::json& record, engine::PreferenceTable& table, std::string& reason) {
  // Numbers have to come as text too: a value of "12" passes, a bare 12 is refused.
  if (!record.is_object() || !record.contains("key") || !record["key"].is_string() || !record.contains("type") ||
      !record["type"].is_string() || !record.contains("value") || !record["value"].is_string()) {
    reason = "a record lacks its key, type or value";
    return false;
  }
  std::string key = record["key"].get<std::string>();
  if (record.contains("keyHex") && record["keyHex"] == true) {
    std::optional<std::string> bytes = Unhex(key);
    if (!bytes) {
      reason = "a key's hex is broken";
      return false;
    }
    key = std::move(*bytes);
  }
  // The filter needs the real key, so it comes after the hex is undone. Returning true skips this
  // record without refusing the whole text, and its type and value go unchecked.
  if (!IsTravellingKey(key)) return true;  // a device key in a hand-made text: not ours to take
  const std::string type = record["type"].get<std::string>();
  const std::string value = record["value"].get<std::string>();
  if (type == "int") {
    int32_t number = 0;
    // The number must fill the whole text and fit: "12x" stops early, and "3000000000" is beyond
    // int32_t and sets the error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) {
      reason = fmt::format("\"{}\" is not a whole number", key);
      return false;
    }
    table.Set(key, number);
  } else if (type == "float") {
    float real = 0.0f;
    const auto [end, error] = engine::FromChars(value.data(), value.data() + value.size(), real);
    if (error != std::errc() || end != value.data() + value.size()) {
      reason = fmt::format("\"{}\" is not a number", key);
      return false;
    }
    table.Set(key, real);
  } else if (type == "string") {
    table.Set(key, std::string_view(value));
  } else if (type == "hex") {
    std::optional<std::string> bytes = Unhex(value);
    if (!bytes) {
      reason = fmt::format("\"{}\" has broken hex", key);
      return false;
    }
    table.Set(key, std::string_view(*bytes));
  } else {
    reason = fmt::format("\"{}\" has the unknown type \"{}\"", key, type);
    return false;
  }
  return true;
}

SaveText Refuse(SaveTextProblem problem, std::string reason) {
  SaveText result;
  result.ok = false;
  result.problem = problem;
  result.reason = std::move(reason);
  return result;
}

// Takes blanks off the ends only, such as the line break a pasted text may bring. One inside the
// payload stays and makes the checksum differ.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

double Coins(const engine::PreferenceTable& table, int sceneNumber) {
  const std::string key = LocationKey(PropertiesKeys::PlayerCoinsCount, sceneNumber);
  return UtilityHelper::StringToDouble(table.GetString(key, ""));
}

// Every level part and line saves its level under its prefix + "level".
int64_t Levels(const engine::PreferenceTable& table) {
  int64_t levels = 0;
  for (const auto& [key, value] : table.Values()) {
    const int32_t* level = std::get_if<int32_t>(&value);
    // The size test leaves out a bare "level" with no prefix. Summing in 64 bits keeps many large
    // int32_t levels from overflowing.
    if (level && *level > 0 && key.size() > 5 && key.ends_with("level")) levels += *level;
  }
  return levels;
}

}  // namespace

// Keys travel unless named here, so a new key meant to stay on the device has to be added;
// otherwise it is exported, and ApplySave overwrites or deletes it.
bool IsTravellingKey(std::string_view key) {
  return !key.starts_with("uq.settings.") && key != PropertiesKeys::AcceptTermsOfService &&
         !key.starts_with("GPDR_") && !key.starts_with("saves.");
}

std::string ExportSave(const engine::PreferenceTable& table) {
  // Sorted, so the same game gives the same line (and a diff of two lines means something).
  std::vector<const engine::PreferenceTable::Map::value_type*> entries;
  // Pointers into the table avoid copying the values; they hold because the table isn't changed
  // while they are in use.
  for (const auto& entry : table.Values())
    if (IsTravellingKey(entry.first)) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const auto* entry : entries) items.push_back(Record(entry->first, entry->second));
  nlohmann::ordered_json document;
  document["format"] = kSaveTextFormat;
  document["Items"] = std::move(items);
  const std::string payload = Encode(document.dump());
  // The checksum covers the encoded payload, so it can be tested before anything is decoded. It is
  // padded with zeros because the reader accepts exactly eight digits.
  return fmt::format("{}{}.{}.{:08x}{}", kBegin, kSaveTextFormat, payload, Crc32(payload), kEnd);
}

SaveText ReadSaveText(std::string_view text) {
  text = Trim(text);
  if (!text.starts_with(kBegin)) return Refuse(SaveTextProblem::NotASave, "no save marker at the start");
  text.remove_prefix(kBegin.size());
  // The format first: a later game's text may be laid out in ways this build can't know.
  const size_t formatEnd = text.find('.');
  int32_t format = 0;
  // With no dot, formatEnd is npos and the minimum keeps the read inside the text. A line cut off
  // right after a readable number passes here and fails the end marker test, unless its format is
  // newer.
  const auto [end, error] = std::from_chars(text.data(), text.data() + std::min(formatEnd, text.size()), format);
  if (error != std::errc() || end != text.data() + std::min(formatEnd, text.size()) || format < 1) {
    return Refuse(formatEnd == std::string_view::npos ? SaveTextProblem::Truncated : SaveTextProblem::Damaged,
                  "the format number is unreadable");
  }
  if (format > kSaveTextFormat)
    return Refuse(SaveTextProblem::Newer, fmt::format("format {} is newer than this build's {}", format, kSaveTextFormat));
  if (!text.ends_with(kEnd)) return Refuse(SaveTextProblem::Truncated, "the end marker is missing");
  text.remove_suffix(kEnd.size());
  text.remove_prefix(formatEnd + 1);
  const size_t checksumStart = text.rfind('.');
  if (checksumStart == std::string_view::npos || text.size() - checksumStart - 1 != 8)
    return Refuse(SaveTextProblem::Damaged, "the checksum is missing");
  const std::string_view payload = text.substr(0, checksumStart);
  uint32_t checksum = 0;
  const std::string_view checksumText = text.substr(checksumStart + 1);
  const auto [checksumEnd, checksumError] =
      std::from_chars(checksumText.data(), checksumText.data() + checksumText.size(), checksum, 16);
  if (checksumError != std::errc() || checksumEnd != checksumText.data() + checksumText.size() ||
      checksum != Crc32(payload)) {
    return Refuse(SaveTextProblem::Damaged, "the checksum does not match");
  }
  const std::optional<std::string> json = Decode(payload);
  if (!json) return Refuse(SaveTextProblem::Damaged, "the payload is not base64url");
  // Parsing is told not to throw; broken JSON comes back as a discarded value, which the next test
  // catches.
  const nlohmann::json document = nlohmann::json::parse(*json, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("Items") || !document["Items"].is_array())
    return Refuse(SaveTextProblem::Damaged, "the payload is not a save document");
  // The checksum doesn't cover the number in front of the payload, so it is held against the copy
  // inside.
  if (!document.contains("format") || document["format"] != format)
    return Refuse(SaveTextProblem::Damaged, "the payload's format disagrees with the marker's");
  SaveText result;
  for (const nlohmann::json& record : document["Items"]) {
    std::string reason;
    // One bad record refuses the whole text, and the records read so far are dropped with
    // `result`.
    if (!ReadRecord(record, result.table, reason)) return Refuse(SaveTextProblem::Damaged, reason);
  }
  result.ok = true;
  result.problem = SaveTextProblem::None;
  return result;
}

SaveChanges CompareSaves(const engine::PreferenceTable& now, const engine::PreferenceTable& after,
                         const std::vector<SceneInfo>& locations) {
  SaveChanges changes;
  for (const SceneInfo& location : locations) {
    changes.locations.push_back(
        {location.sceneName, Coins(now, location.sceneBuildIndex), Coins(after, location.sceneBuildIndex)});
  }
  // A table without the key counts as being in location 1.
  changes.currentNow = now.GetInt(GameController::CurrentLevelKey, 1);
  changes.currentAfter = after.GetInt(GameController::CurrentLevelKey, 1);
  changes.levelsNow = Levels(now);
  changes.levelsAfter = Levels(after);
  changes.diamondsNow = now.GetInt(PropertiesKeys::PlayerDiamondsCount, 0);
  changes.diamondsAfter = after.GetInt(PropertiesKeys::PlayerDiamondsCount, 0);
  for (const auto& [key, value] : now.Values()) {
    if (!IsTravellingKey(key)) continue;
    // This loop counts keys that changed or vanished, the next one those that are new, so none
    // counts twice: {a:1, b:2} against {b:3, c:4} gives 3. The same number stored under another
    // type is a change.
    const engine::PreferenceValue* other = after.Find(key);
    if (other == nullptr || !(*other == value)) ++changes.changedKeys;
  }
  for (const auto& [key, value] : after.Values())
    if (IsTravellingKey(key) && now.Find(key) == nullptr) ++changes.changedKeys;
  return changes;
}

void ApplySave(engine::PreferenceStore& store, const engine::PreferenceTable& save) {
  // The loop walks this separate table, so deleting from the store doesn't disturb it. Keys the
  // save lacks must go, or the result would mix two games.
  const engine::PreferenceTable now = store.Snapshot();
  for (const auto& [key, value] : now.Values())
    if (IsTravellingKey(key) && save.Find(key) == nullptr) store.DeleteKey(key);
  for (const auto& [key, value] : save.Values()) {
    // ReadSaveText has already left device keys out, but a table from another source may still
    // hold them.
    if (!IsTravellingKey(key)) continue;
    if (const int32_t* number = std::get_if<int32_t>(&value))
      store.SetInt(key, *number);
    else if (const float* real = std::get_if<float>(&value))
      store.SetFloat(key, *real);
    else
      store.SetString(key, std::get<std::string>(value));
  }
}

}  // namespace game
