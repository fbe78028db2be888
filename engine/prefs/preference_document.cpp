/*
 * Turns a preference table into one JSON text and back. Writing goes through Encode, which gives
 * each row a type number and falls back to hex for keys or strings that fail IsUtf8. Reading goes
 * through Decode, which checks each row before storing it and stops at the first bad one with a
 * reason. The two sides must agree on the format number, the type numbers and the hex digits, so a
 * change to one needs the matching change to the other.
 */
#include "engine/prefs/preference_document.h"

#include <cstdint>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/bit_cast.h"

namespace engine {
namespace {

constexpr int kFormatVersion = 1;

// Strict on purpose: dump() throws by default on a string that is not valid UTF-8, so a bad text
// let through here would make the whole write fail.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (c < 0x80) extra = 0;
    else if ((c & 0xe0) == 0xc0 && c >= 0xc2) extra = 1;
    else if ((c & 0xf0) == 0xe0) extra = 2;
    else if ((c & 0xf8) == 0xf0 && c <= 0xf4) extra = 3;
    else return false;
    // A sequence cut off by the end of the text stops here, before the loop below reads past it: a
    // lone 0xc3 has i = 0 and extra = 1, and 1 >= 1.
    if (extra > 0 && i + extra >= text.size()) return false;
    for (size_t j = 1; j <= extra; ++j) {
      if ((static_cast<unsigned char>(text[i + j]) & 0xc0) != 0x80) return false;
    }
    if (extra == 2) {  // no overlong forms and no UTF-16 surrogates
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xe0 && next < 0xa0) || (c == 0xed && next >= 0xa0)) return false;
    }
    // After 0xf0 a byte below 0x90 is an overlong form; after 0xf4 one from 0x90 up lies beyond
    // U+10FFFF, the last code point.
    if (extra == 3) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xf0 && next < 0x90) || (c == 0xf4 && next >= 0x90)) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Takes only the lower-case digits ToHex writes: "4a" gives 4 * 16 + 10 = 74. After a bad digit,
// bytes holds the part decoded so far, so callers must drop it.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

nlohmann::json Encode(const PreferenceTable::Map& values) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& [key, value] : values) {
    const bool plainKey = IsUtf8(key);
    int type = 0;
    nlohmann::json stored;
    if (const auto* number = std::get_if<int32_t>(&value)) {
      type = 1;
      stored = *number;
    } else if (const auto* real = std::get_if<float>(&value)) {
      type = 2;
      stored = BitCast<uint32_t>(*real);
    } else {
      const std::string& text = std::get<std::string>(value);
      type = IsUtf8(text) ? 3 : 4;
      stored = type == 3 ? text : ToHex(text);
    }
    // Key and value are escaped independently: the one-byte key 0xff with the int 7 becomes ["ff",
    // 11, 7].
    rows.push_back({plainKey ? key : ToHex(key), plainKey ? type : type + 10, std::move(stored)});
  }
  return {{"format", kFormatVersion}, {"values", std::move(rows)}};
}

bool Decode(const std::string& text, PreferenceTable& table, std::string& reason) {
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    reason = "not JSON";
    return false;
  }
  const auto format = document.find("format");
  if (format == document.end() || !format->is_number_integer() || *format != kFormatVersion) {
    reason = "format is not 1";
    return false;
  }
  const auto values = document.find("values");
  if (values == document.end() || !values->is_array()) {
    reason = "no \"values\" list";
    return false;
  }
  for (const nlohmann::json& row : *values) {
    if (!row.is_array() || row.size() != 3 || !row[0].is_string() || !row[1].is_number_integer() ||
        row[1].get<int64_t>() < 1 || row[1].get<int64_t>() > 14) {
      reason = "a row is not [key, type, value]";
      return false;
    }
    int type = static_cast<int>(row[1].get<int64_t>());
    std::string key = row[0].get<std::string>();
    // 11 to 14 become 1 to 4 with a hex key. 5 to 10 pass the row check above but match no branch
    // below, so they end as a type mismatch.
    if (type > 10) {
      type -= 10;
      std::string raw;
      if (!FromHex(key, raw)) {
        reason = "a key's hex is broken";
        return false;
      }
      key = std::move(raw);
    }
    const nlohmann::json& value = row[2];
    if (type == 1 && value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
        value.get<int64_t>() <= INT32_MAX) {
      table.Set(key, static_cast<int32_t>(value.get<int64_t>()));
    } else if (type == 2 && value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX) {
      table.Set(key, BitCast<float>(static_cast<uint32_t>(value.get<uint64_t>())));
    } else if (type == 3 && value.is_string()) {
      table.Set(key, std::string_view(value.get_ref<const std::string&>()));
    } else if (type == 4 && value.is_string()) {
      std::string raw;
      if (!FromHex(value.get_ref<const std::string&>(), raw)) {
        reason = fmt::format("the hex of \"{}\" is broken", key);
        return false;
      }
      table.Set(key, std::string_view(raw));
    } else {
      reason = fmt::format("the value of \"{}\" does not match its type", key);
      return false;
    }
  }
  return true;
}

}  // namespace

std::string WritePreferenceDocument(const PreferenceTable& table) {
  // Every text is UTF-8 by then (or in hex), so dump() has nothing to throw about.
  return Encode(table.Values()).dump();
}

bool ReadPreferenceDocument(const std::string& text, PreferenceTable& table, std::string& reason) {
  table.Clear();
  if (Decode(text, table, reason)) return true;
  // Decode may have stored rows before it met the bad one; without this second clear the caller
  // would be left with part of a save.
  table.Clear();
  return false;
}

}  // namespace engine
