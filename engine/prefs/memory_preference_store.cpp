// memory_preference_store.cpp - the store that lives in memory only.
//
// Used by tests and as the fallback when the save file can't be opened: the game keeps
// running and keeps its values for the session, it just can't keep them past it.

#include <memory>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"

namespace engine {
namespace {

class MemoryPreferenceStore final : public PreferenceStore {
 public:
  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    return table_.GetInt(key, defaultValue);
  }
  float GetFloat(std::string_view key, float defaultValue) const override {
    return table_.GetFloat(key, defaultValue);
  }
  std::string GetString(std::string_view key, std::string_view defaultValue) const override {
    return table_.GetString(key, defaultValue);
  }

  void SetInt(std::string_view key, int32_t value) override { table_.Set(key, value); }
  void SetFloat(std::string_view key, float value) override { table_.Set(key, value); }
  void SetString(std::string_view key, std::string_view value) override { table_.Set(key, value); }

  bool HasKey(std::string_view key) const override { return table_.Find(key) != nullptr; }
  void DeleteKey(std::string_view key) override { table_.Erase(key); }
  void DeleteAll() override { table_.Clear(); }

  // Nothing to persist: memory is the whole store.
  bool Flush() override { return true; }
  void CommitFrame() override {}

 private:
  PreferenceTable table_;
};

}  // namespace

std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore() {
  return std::make_unique<MemoryPreferenceStore>();
}

}  // namespace engine
