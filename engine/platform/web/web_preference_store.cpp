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
//
// The rolling copies (game/features/saves/save_backups.h) are items "<key>.copy.<name>" in the
// same object store, read at start with the rest: a copy is made inside the database in one
// transaction (the item as committed, put under the copy's key, the oldest copies deleted),
// so a tab closed meanwhile leaves the save and the older copies as they were. A damaged item
// at start falls back to the newest copy that reads soundly.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
// The names of the copies kept beside the item (keys "<key>.copy.<name>" that are whole),
// one a line (malloc'd).
EM_JS(char*, web_storage_copy_names, (const char* key), {
  const prefix = UTF8ToString(key) + '.copy.';
  const names = [];
  for (const name in Module['islandStorage'].items)
    if (name.startsWith(prefix)) names.push(name.substring(prefix.length));
  const text = names.join('\n');
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});
// One readwrite transaction: the item as the database holds it now (every earlier write of
// this page is ordered before it) is put under the copy's key, and the dropped copies are
// deleted. Only a completed transaction lists the copy. 0 started; 1 refused at once.
EM_JS(int, web_storage_write_copy, (const char* key, const char* name, const char* drop), {
  const storage = Module['islandStorage'];
  const item = UTF8ToString(key);
  const copy = item + '.copy.' + UTF8ToString(name);
  const dropped = UTF8ToString(drop).split('\n').filter(function (n) { return n.length > 0; })
                    .map(function (n) { return item + '.copy.' + n; });
  try {
    const transaction = storage.db.transaction('items', 'readwrite');
    const items = transaction.objectStore('items');
    let copied = null;
    const read = items.get(item);
    read.onsuccess = function () {
      if (typeof read.result !== 'string') {
        transaction.abort();  // nothing saved yet: no copy of nothing
        return;
      }
      copied = read.result;
      items.put(copied, copy);
      for (const name of dropped) items.delete(name);
    };
    transaction.oncomplete = function () {
      storage.items[copy] = copied;
      for (const name of dropped) delete storage.items[name];
    };
    transaction.onabort = function () {
      storage.copyRefused = (storage.copyRefused || 0) + 1;
      console.warn('IndexedDB made no copy of the save: ' + (transaction.error || 'nothing saved yet'));
    };
    return 0;
  } catch (e) {
    console.warn('IndexedDB made no copy of the save: ' + e);
    return 1;
  }
});
// A copy's text as read at start or made since (malloc'd), or null.
EM_JS(char*, web_storage_read_copy, (const char* key, const char* name), {
  const text = Module['islandStorage'].items[UTF8ToString(key) + '.copy.' + UTF8ToString(name)];
  if (typeof text !== 'string') return 0;
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});
// Copies refused since the last call.
EM_JS(int, web_storage_take_copy_refused, (), {
  const storage = Module['islandStorage'];
  if (!storage) return 0;
  const refused = storage.copyRefused || 0;
  storage.copyRefused = 0;
  return refused;
});
// clang-format on

// Takes a malloc'd text from the page ("" for null).
std::string TakePageText(char* raw) {
  if (!raw) return {};
  std::string text(raw);
  std::free(raw);
  return text;
}

std::vector<std::string> CopyNamesOf(const std::string& storageKey) {
  std::vector<std::string> names;
  const std::string text = TakePageText(web_storage_copy_names(storageKey.c_str()));
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool ReadCopyOf(const std::string& storageKey, const std::string& name, PreferenceTable& table, std::string& error) {
  table.Clear();
  char* raw = web_storage_read_copy(storageKey.c_str(), name.c_str());
  if (!raw) {
    error = fmt::format("no copy \"{}\" in the browser's storage", name);
    return false;
  }
  return ReadPreferenceDocument(TakePageText(raw), table, error);
}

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
    if (kind_ == 1 && web_storage_take_copy_refused() > 0)
      Log::Error("Save store: the browser's storage made no copy of the save (full, switched off, or nothing "
                 "saved yet); the older copies are kept");
    if (!dirty_) return;
    if (!saving_ && ++framesSinceTry_ < kRetryFrames) return;
    Write();
  }
  bool IsSaving() const override { return saving_; }

  // The rolling copies live in IndexedDB beside the save; local storage is too small for them.
  bool KeepsCopies() const override { return kind_ == 1; }
  std::vector<std::string> CopyNames() const override {
    if (kind_ != 1) return {};
    return CopyNamesOf(storageKey_);
  }
  bool WriteCopy(const std::string& name, const std::vector<std::string>& drop, std::string& error) override {
    if (kind_ != 1) return PreferenceStore::WriteCopy(name, drop, error);
    std::string dropped;
    for (const std::string& old : drop) dropped += old + "\n";
    if (web_storage_write_copy(storageKey_.c_str(), name.c_str(), dropped.c_str()) != 0) {
      error = "the browser's storage refused the copy (full or switched off)";
      return false;
    }
    return true;
  }
  bool ReadCopy(const std::string& name, PreferenceTable& table, std::string& error) const override {
    if (kind_ != 1) return PreferenceStore::ReadCopy(name, table, error);
    return ReadCopyOf(storageKey_, name, table, error);
  }
  // The table came from a copy: the item is written from it with the first frame.
  void MarkChanged() { dirty_ = true; }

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

// The newest copy that reads soundly into `table` (its name), or "" with `table` empty.
std::string NewestSoundCopy(const std::string& storageKey, PreferenceTable& table) {
  std::vector<std::string> names = CopyNamesOf(storageKey);
  std::sort(names.rbegin(), names.rend());  // names sort by age
  for (const std::string& name : names) {
    std::string why;
    if (ReadCopyOf(storageKey, name, table, why)) return name;
    Log::Error(fmt::format("Save store: the copy \"{}\" is damaged too ({})", name, why));
  }
  table.Clear();
  return {};
}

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
      const std::string copy = kind == 1 ? NewestSoundCopy(storageKey, table) : std::string();
      Log::Error(fmt::format("Save store: the saved item \"{}\" is damaged ({}); it is kept as \"{}\" and {}",
                             storageKey, reason, aside,
                             copy.empty() ? "a fresh save starts" : fmt::format("the game goes on from the copy {}", copy)));
      web_storage_write(aside.c_str(), text.c_str(), kind);
      auto store = std::make_unique<WebPreferenceStore>(storageKey, std::move(table), kind);
      if (!copy.empty()) store->MarkChanged();
      return store;
    }
  }
  return std::make_unique<WebPreferenceStore>(storageKey, std::move(table), kind);
}

}  // namespace engine
