// web_preference_store.cpp - the save store on the page's local storage.
//
// The item is a JSON document:
//   {"format": 1, "values": [[key, type, value], ...]}
//     type 1 = int     value: the number
//     type 2 = float   value: the float's 32 bits as an unsigned number (NaN and -0 survive)
//     type 3 = string  value: the text (valid UTF-8)
//     type 4 = string  value: its bytes in hex (strings that are not UTF-8: any byte goes)
//   A key that is not UTF-8 is written in hex with the type plus 10.
// "format" only ever gets new numbers; an item of a newer format than this build knows is
// treated like a damaged one: copied aside untouched, never overwritten in place.
//
// Local storage is synchronous, so the save is there before the first scene is built; the
// cost is that every changed frame writes the whole table (a few kilobytes: well under a
// millisecond).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/bit_cast.h"
#include "engine/log/log.h"
#include "engine/platform/web/web_preference_store.h"
#include "engine/prefs/preference_table.h"

namespace engine {
namespace {

constexpr int kFormatVersion = 1;
constexpr int kRetryFrames = 60;  // about a second between tries while storage refuses

// clang-format off
// Null when there is no item, or no storage at all (then *noStorage is set).
EM_JS(char*, web_storage_read, (const char* key, int* noStorage), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(key));
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
  } catch (e) {
    HEAP32[noStorage >> 2] = 1;
    return 0;
  }
});
// 0 when written; else 1 and the browser's reason in the log.
EM_JS(int, web_storage_write, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    console.warn('local storage refused the save: ' + e);
    return 1;
  }
});
// clang-format on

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
    if (extra > 0 && i + extra >= text.size()) return false;
    for (size_t j = 1; j <= extra; ++j) {
      if ((static_cast<unsigned char>(text[i + j]) & 0xc0) != 0x80) return false;
    }
    if (extra == 2) {  // no overlong forms and no UTF-16 surrogates
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xe0 && next < 0xa0) || (c == 0xed && next >= 0xa0)) return false;
    }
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
    rows.push_back({plainKey ? key : ToHex(key), plainKey ? type : type + 10, std::move(stored)});
  }
  return {{"format", kFormatVersion}, {"values", std::move(rows)}};
}

// False (with the reason) when the document is not one this build can read.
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
    if (!row.is_array() || row.size() != 3 || !row[0].is_string() || !row[1].is_number_integer()) {
      reason = "a row is not [key, type, value]";
      return false;
    }
    int type = row[1].get<int>();
    std::string key = row[0].get<std::string>();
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
    if (type == 1 && value.is_number_integer()) {
      table.Set(key, value.get<int32_t>());
    } else if (type == 2 && value.is_number_unsigned()) {
      table.Set(key, BitCast<float>(value.get<uint32_t>()));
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

class WebPreferenceStore final : public TablePreferenceStore {
 public:
  WebPreferenceStore(std::string storageKey, PreferenceTable table, bool hasStorage)
      : TablePreferenceStore(std::move(table)), storageKey_(std::move(storageKey)),
        hasStorage_(hasStorage) {}
  ~WebPreferenceStore() override { Flush(); }

  void SetInt(std::string_view key, int32_t value) override { Note(table_.Set(key, value)); }
  void SetFloat(std::string_view key, float value) override { Note(table_.Set(key, value)); }
  void SetString(std::string_view key, std::string_view value) override { Note(table_.Set(key, value)); }
  void DeleteKey(std::string_view key) override { Note(table_.Erase(key)); }
  void DeleteAll() override {
    Note(table_.Size() > 0);
    table_.Clear();
  }

  bool Flush() override { return !dirty_ || Write(); }
  void CommitFrame() override {
    if (!dirty_) return;
    if (!saving_ && ++framesSinceTry_ < kRetryFrames) return;
    Write();
  }
  bool IsSaving() const override { return saving_; }

 private:
  void Note(bool changed) { dirty_ = dirty_ || changed; }

  bool Write() {
    framesSinceTry_ = 0;
    if (!hasStorage_) {
      saving_ = false;
      return false;
    }
    std::string text;
    try {
      text = Encode(table_.Values()).dump();
    } catch (const std::exception& error) {  // only a bug could get here: everything is UTF-8
      Log::Error(fmt::format("Save store: could not write the save: {}", error.what()));
      saving_ = false;
      return false;
    }
    if (web_storage_write(storageKey_.c_str(), text.c_str()) != 0) {
      if (saving_)
        Log::Error("Save store: the browser's storage refused the save (full or switched off); "
                   "playing on, trying again about once a second");
      saving_ = false;
      return false;
    }
    if (!saving_) Log::Info("Save store: the browser's storage takes the save again");
    saving_ = true;
    dirty_ = false;
    return true;
  }

  std::string storageKey_;
  bool hasStorage_;
  bool dirty_ = false;         // the table differs from what storage holds
  bool saving_ = true;         // the last write landed
  int framesSinceTry_ = 0;
};

}  // namespace

std::unique_ptr<PreferenceStore> OpenWebPreferenceStore(const std::string& storageKey) {
  int noStorage = 0;
  char* raw = web_storage_read(storageKey.c_str(), &noStorage);
  if (noStorage) {
    Log::Error("Save store: the browser gives this page no storage; progress lasts until the "
               "page is closed");
    return std::make_unique<WebPreferenceStore>(storageKey, PreferenceTable{}, false);
  }
  PreferenceTable table;
  if (raw) {
    const std::string text(raw);
    std::free(raw);
    std::string reason;
    if (!Decode(text, table, reason)) {
      const std::string aside = storageKey + ".damaged";
      Log::Error(fmt::format("Save store: the saved item \"{}\" is damaged ({}); it is kept as "
                             "\"{}\" and a fresh save starts",
                             storageKey, reason, aside));
      web_storage_write(aside.c_str(), text.c_str());
      table.Clear();
    }
  }
  return std::make_unique<WebPreferenceStore>(storageKey, std::move(table), true);
}

}  // namespace engine
