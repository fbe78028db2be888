// preference_table.h - the in-memory key table that both preference stores keep.
//
// Maps text keys to one typed value each (int32, float or string). Lookups take a
// string_view and never allocate. The setters report whether the table really changed, so
// the SQLite store queues only real changes ("set to the same value" is not one).
//
//   PreferenceTable table;
//   table.Set("coins", int32_t{5});    // true: changed; a second call gives false
//   table.GetInt("coins", 0);          // 5; GetFloat("coins", 1.0f) gives 1.0f
//
// Internal to engine/prefs; the game talks to PreferenceStore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/prefs/preference_store.h"

namespace engine {

// One stored value. The alternative's index is the value's type.
using PreferenceValue = std::variant<int32_t, float, std::string>;

// Hash that lets std::string-keyed containers be searched with a string_view.
struct PreferenceKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

class PreferenceTable {
 public:
  using Map = std::unordered_map<std::string, PreferenceValue, PreferenceKeyHash, std::equal_to<>>;

  // The value under `key`, or nullptr when the key is absent.
  const PreferenceValue* Find(std::string_view key) const;
  // The typed reads: the default when the key is absent or holds another type.
  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;

  // Store `value` under `key` (replacing a value of any type). Return false when the key
  // already held exactly this value, true otherwise. Floats compare by bit pattern, so 0.0
  // and -0.0 are different values (both are kept exactly). Re-setting an equal value allocates
  // nothing, not even for strings.
  bool Set(std::string_view key, int32_t value);
  bool Set(std::string_view key, float value);
  bool Set(std::string_view key, std::string_view value);
  // Removes the key. Returns false when it was absent.
  bool Erase(std::string_view key);
  void Clear() { values_.clear(); }

  size_t Size() const { return values_.size(); }
  // Every key and value, in no particular order (a store that writes the whole table).
  const Map& Values() const { return values_; }

 private:
  Map values_;
};

// The part both stores share: every read is answered from the in-memory table.
class TablePreferenceStore : public PreferenceStore {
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
  bool ReadString(std::string_view key, std::string& out) const override {
    const PreferenceValue* value = table_.Find(key);
    const std::string* held = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    if (held == nullptr) return false;
    out.assign(*held);
    return true;
  }
  bool HasKey(std::string_view key) const override { return table_.Find(key) != nullptr; }
  PreferenceTable Snapshot() const override { return table_; }

 protected:
  TablePreferenceStore() = default;
  explicit TablePreferenceStore(PreferenceTable table) : table_(std::move(table)) {}

  PreferenceTable table_;
};

}  // namespace engine
