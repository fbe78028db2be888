// web_preference_store.cpp - the save store on the page's local storage.
//
// The item is the table as one JSON text (engine/prefs/preference_document.h). An item this
// build can't read (damaged, or of a newer format) is copied aside untouched, never
// overwritten in place.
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

#include "engine/log/log.h"
#include "engine/platform/web/web_preference_store.h"
#include "engine/prefs/preference_document.h"
#include "engine/prefs/preference_table.h"

namespace engine {
namespace {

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
    const std::string text = WritePreferenceDocument(table_);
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
    if (!ReadPreferenceDocument(text, table, reason)) {
      const std::string aside = storageKey + ".damaged";
      Log::Error(fmt::format("Save store: the saved item \"{}\" is damaged ({}); it is kept as "
                             "\"{}\" and a fresh save starts",
                             storageKey, reason, aside));
      web_storage_write(aside.c_str(), text.c_str());
    }
  }
  return std::make_unique<WebPreferenceStore>(storageKey, std::move(table), true);
}

}  // namespace engine
