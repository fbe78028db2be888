// web_preference_store.cpp - the save store on the browser's IndexedDB.
//
// The item is the table as one JSON text (engine/prefs/preference_document.h). An item this
// build can't read (damaged, or of a newer format) is copied aside untouched, never
// overwritten in place.
//
// IndexedDB answers later, so web_storage.js (a --pre-js) reads every item before main() runs
// and the store is whole before the first scene. Each changed frame puts the table in one
// transaction; a transaction the browser refuses (full, switched off) comes back as a count
// the next frame reads, and the table is written again about once a second until one lands.
// Pages of older builds kept the save in local storage: it is read from there when IndexedDB
// has none yet, and removed from there once IndexedDB holds it. A browser with no IndexedDB
// at all keeps the save in local storage as before.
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
// Where the save goes: 1 IndexedDB, 2 local storage (no IndexedDB here), 0 nowhere.
EM_JS(int, web_storage_kind, (), {
  const storage = Module['islandStorage'];
  if (storage && storage.db) return 1;
  if (storage && storage.failed) console.warn('IndexedDB: ' + storage.failed);
  try {
    window.localStorage.getItem('island-probe');
    return 2;
  } catch (e) {
    return 0;
  }
});
// The item's text (malloc'd; the caller frees it), or null when there is none.
EM_JS(char*, web_storage_read, (const char* key, int kind), {
  const name = UTF8ToString(key);
  let text = null;
  if (kind === 1) {
    const held = Module['islandStorage'].items[name];
    if (typeof held === 'string') text = held;
  }
  if (text === null) {
    try {
      text = window.localStorage.getItem(name);
      if (text !== null && kind === 1) Module['islandStorage'].fromLocal = name;
    } catch (e) {
      text = null;
    }
  }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});
// 0 when written or on its way; 1 when refused at once (the reason goes to the console).
EM_JS(int, web_storage_write, (const char* key, const char* value, int kind), {
  const name = UTF8ToString(key);
  const text = UTF8ToString(value);
  if (kind === 2) {
    try {
      window.localStorage.setItem(name, text);
      return 0;
    } catch (e) {
      console.warn('local storage refused the save: ' + e);
      return 1;
    }
  }
  const storage = Module['islandStorage'];
  try {
    const transaction = storage.db.transaction('items', 'readwrite');
    transaction.objectStore('items').put(text, name);
    transaction.oncomplete = function () {
      storage.landed = (storage.landed || 0) + 1;
      if (storage.fromLocal === name) {
        try { window.localStorage.removeItem(name); } catch (e) {}
        storage.fromLocal = '';
      }
    };
    const refuse = function () {
      storage.refused = (storage.refused || 0) + 1;
      console.warn('IndexedDB refused the save: ' + (transaction.error || 'aborted'));
    };
    transaction.onabort = refuse;
    return 0;
  } catch (e) {
    console.warn('IndexedDB refused the save: ' + e);
    return 1;
  }
});
// Writes refused since the last call (IndexedDB tells later than the call that wrote).
EM_JS(int, web_storage_take_refused, (), {
  const storage = Module['islandStorage'];
  if (!storage) return 0;
  const refused = storage.refused || 0;
  storage.refused = 0;
  return refused;
});
// clang-format on

class WebPreferenceStore final : public TablePreferenceStore {
 public:
  WebPreferenceStore(std::string storageKey, PreferenceTable table, int kind)
      : TablePreferenceStore(std::move(table)), storageKey_(std::move(storageKey)), kind_(kind) {}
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
    if (kind_ == 1 && web_storage_take_refused() > 0) Refused();
    if (!dirty_) return;
    if (!saving_ && ++framesSinceTry_ < kRetryFrames) return;
    Write();
  }
  bool IsSaving() const override { return saving_; }

 private:
  void Note(bool changed) { dirty_ = dirty_ || changed; }

  bool Write() {
    framesSinceTry_ = 0;
    if (kind_ == 0) {
      saving_ = false;
      return false;
    }
    const std::string text = WritePreferenceDocument(table_);
    if (web_storage_write(storageKey_.c_str(), text.c_str(), kind_) != 0) {
      Refused();
      return false;
    }
    if (!saving_) Log::Info("Save store: the browser's storage takes the save again");
    saving_ = true;
    dirty_ = false;
    return true;
  }

  // A write did not land: the table is written again about once a second.
  void Refused() {
    if (saving_)
      Log::Error("Save store: the browser's storage refused the save (full or switched off); "
                 "playing on, trying again about once a second");
    saving_ = false;
    dirty_ = true;
    framesSinceTry_ = 0;
  }

  std::string storageKey_;
  int kind_;                   // 1 IndexedDB, 2 local storage, 0 none
  bool dirty_ = false;         // the table differs from what storage holds
  bool saving_ = true;         // the last write landed
  int framesSinceTry_ = 0;
};

}  // namespace

std::unique_ptr<PreferenceStore> OpenWebPreferenceStore(const std::string& storageKey) {
  const int kind = web_storage_kind();
  if (kind == 0) {
    Log::Error("Save store: the browser gives this page no storage; progress lasts until the "
               "page is closed");
    return std::make_unique<WebPreferenceStore>(storageKey, PreferenceTable{}, 0);
  }
  if (kind == 2) Log::Error("Save store: no IndexedDB in this browser; the save goes to local storage");
  char* raw = web_storage_read(storageKey.c_str(), kind);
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
      web_storage_write(aside.c_str(), text.c_str(), kind);
    }
  }
  return std::make_unique<WebPreferenceStore>(storageKey, std::move(table), kind);
}

}  // namespace engine
