// memory_preference_store.cpp - the store that lives in memory only.
//
// Used by tests and by runs that keep no save (no save folder, no file name): the game keeps
// its values for the session, it just can't keep them past it. A save file that can't be
// opened is not this: the SQLite store keeps trying to reach it.

#include <memory>
#include <string>
#include <utility>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"

namespace engine {
namespace {

class MemoryPreferenceStore final : public TablePreferenceStore {
 public:
  void SetInt(std::string_view key, int32_t value) override { table_.Set(key, value); }
  void SetFloat(std::string_view key, float value) override { table_.Set(key, value); }
  void SetString(std::string_view key, std::string_view value) override { table_.Set(key, value); }

  void DeleteKey(std::string_view key) override { table_.Erase(key); }
  void DeleteAll() override { table_.Clear(); }

  // Nothing to persist: memory is the whole store.
  bool Flush() override { return true; }
  void CommitFrame() override {}
};

}  // namespace

PreferenceTable PreferenceStore::Snapshot() const { return {}; }

// A store that only has the typed reads: two different defaults tell "absent or another
// type" from a string that happens to equal one of them.
bool PreferenceStore::ReadString(std::string_view key, std::string& out) const {
  if (!HasKey(key)) return false;
  std::string value = GetString(key, "\x01");
  if (value == "\x01" && GetString(key, "\x02") == "\x02") return false;
  out = std::move(value);
  return true;
}

bool PreferenceStore::ReadBackup(const std::string& path, PreferenceTable& table, std::string& error) const {
  (void)path;
  table.Clear();
  error = "this save store keeps no copies to read";
  return false;
}

bool PreferenceStore::ReadCopy(const std::string& name, PreferenceTable& table, std::string& error) const {
  (void)name;
  table.Clear();
  error = "this save store keeps no copies of its own";
  return false;
}

std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore() {
  return std::make_unique<MemoryPreferenceStore>();
}

}  // namespace engine
