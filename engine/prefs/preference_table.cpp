/*
 * Keeps the key table in memory and answers reads from it. The three typed reads go through Find
 * and check the type afterwards, so a wrong type counts like an absent key. The three Set
 * overloads share one template, SetValue, which compares with Holds before it writes with Assign,
 * so that false comes back only when nothing was touched. Overload resolution on the value's type
 * picks the matching pair.
 */
#include "engine/prefs/preference_table.h"

#include "engine/core/bit_cast.h"

namespace engine {
namespace {

// Comparing bits lets a stored NaN equal itself; with == setting it again would count as a change
// each time.
bool SameFloat(float a, float b) { return BitCast<uint32_t>(a) == BitCast<uint32_t>(b); }

// Equality of a stored value with a new one of type T, without building a PreferenceValue.
bool Holds(const PreferenceValue& stored, int32_t value) {
  const int32_t* held = std::get_if<int32_t>(&stored);
  return held != nullptr && *held == value;
}
bool Holds(const PreferenceValue& stored, float value) {
  const float* held = std::get_if<float>(&stored);
  return held != nullptr && SameFloat(*held, value);
}
bool Holds(const PreferenceValue& stored, std::string_view value) {
  const std::string* held = std::get_if<std::string>(&stored);
  return held != nullptr && *held == value;
}

void Assign(PreferenceValue& stored, int32_t value) { stored = value; }
void Assign(PreferenceValue& stored, float value) { stored = value; }
void Assign(PreferenceValue& stored, std::string_view value) {
  // Reuse the old string's buffer when the key already held a string.
  if (std::string* held = std::get_if<std::string>(&stored)) {
    held->assign(value);
  } else {
    stored.emplace<std::string>(value);
  }
}

template <typename T>
bool SetValue(PreferenceTable::Map& values, std::string_view key, T value) {
  const auto found = values.find(key);
  if (found == values.end()) {
    PreferenceValue fresh;
    Assign(fresh, value);
    // The lookup takes the view as it is; a std::string is made only when the key is new.
    values.emplace(std::string(key), std::move(fresh));
    return true;
  }
  // Holds is also false for another type, so Assign then replaces the value and its type: float
  // 1.0 over int 1 is a change.
  if (Holds(found->second, value)) return false;
  Assign(found->second, value);
  return true;
}

}  // namespace

const PreferenceValue* PreferenceTable::Find(std::string_view key) const {
  const auto found = values_.find(key);
  // The pointer survives the adding of other keys, since an unordered_map does not move its
  // elements when it grows; erasing this key or Clear ends it.
  return found == values_.end() ? nullptr : &found->second;
}

int32_t PreferenceTable::GetInt(std::string_view key, int32_t defaultValue) const {
  const PreferenceValue* value = Find(key);
  const int32_t* held = value != nullptr ? std::get_if<int32_t>(value) : nullptr;
  return held != nullptr ? *held : defaultValue;
}

float PreferenceTable::GetFloat(std::string_view key, float defaultValue) const {
  const PreferenceValue* value = Find(key);
  const float* held = value != nullptr ? std::get_if<float>(value) : nullptr;
  return held != nullptr ? *held : defaultValue;
}

std::string PreferenceTable::GetString(std::string_view key, std::string_view defaultValue) const {
  const PreferenceValue* value = Find(key);
  const std::string* held = value != nullptr ? std::get_if<std::string>(value) : nullptr;
  return held != nullptr ? *held : std::string(defaultValue);
}

bool PreferenceTable::Set(std::string_view key, int32_t value) { return SetValue(values_, key, value); }
bool PreferenceTable::Set(std::string_view key, float value) { return SetValue(values_, key, value); }
bool PreferenceTable::Set(std::string_view key, std::string_view value) {
  return SetValue(values_, key, value);
}

bool PreferenceTable::Erase(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return false;
  values_.erase(found);
  return true;
}

}  // namespace engine
