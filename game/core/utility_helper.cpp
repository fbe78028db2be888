// utility_helper.cpp - value encodings of the preference store and small shared helpers.
#include "game/core/utility_helper.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "engine/core/number_chars.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"

namespace game {

// ---- the save store ------------------------------------------------------------------------

engine::PreferenceStore& UtilityHelper::SaveStore(engine::World& world) {
  // A world that has a store returns it here. The memory store made below is registered as the
  // world's service, so the next call finds it: the error is not logged again, and later reads see
  // what earlier calls wrote.
  if (auto* store = world.FindService<engine::PreferenceStore>()) return *store;
  engine::Log::Error("No save store; progress is kept in memory only and is not being saved");
  return *world.SetService(engine::MakeMemoryPreferenceStore());
}

// ---- doubles and booleans ------------------------------------------------------------------

namespace {

// The round-trip text of `value` in `buffer` (32 characters hold any double).
std::string_view DoubleText(double value, char (&buffer)[32]) {
  // ToChars writes no terminating zero, so the length comes from where it stopped. The returned
  // view points into the caller's buffer and is valid only as long as that buffer is.
  const auto result = engine::ToChars(buffer, buffer + sizeof(buffer), value);
  return std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
}

}  // namespace

std::string UtilityHelper::DoubleToString(double value) {
  // The text is copied into a string because the buffer ends with this call.
  char buffer[32];
  return std::string(DoubleText(value, buffer));
}

bool UtilityHelper::TryStringToDouble(std::string_view text, double& out) {
  // Empty text counts as success with 0, so GetDouble returns 0 for it and not the caller's
  // default.
  if (text.empty()) {
    out = 0.0;
    return true;
  }
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto result = engine::FromChars(text.data(), end, value);
  // Parsing must use up the whole text: "12abc" stops after "12", leaves ptr short of end and
  // fails. On failure `out` keeps its old value.
  if (result.ec != std::errc() || result.ptr != end) return false;
  out = value;
  return true;
}

double UtilityHelper::StringToDouble(std::string_view text) {
  double value = 0.0;
  return TryStringToDouble(text, value) ? value : 0.0;
}

void UtilityHelper::SetDouble(engine::PreferenceStore& store, std::string_view key, double value) {
  // Written every income tick: the text goes in from the stack, into the buffer the key holds.
  char buffer[32];
  store.SetString(key, DoubleText(value, buffer));
}

double UtilityHelper::GetDouble(const engine::PreferenceStore& store, std::string_view key, double defaultValue) {
  // Read every income tick too: one buffer for every read (the game runs on one thread).
  static std::string text;
  // A missing key gives the default without a log line; only a text that is there but can't be
  // parsed is reported below. The static buffer is overwritten by each read, so no view of it may
  // be kept.
  if (!store.ReadString(key, text)) return defaultValue;
  double value = 0.0;
  if (TryStringToDouble(text, value)) return value;
  engine::Log::Error(fmt::format("Saved value \"{}\" under \"{}\" is not a number; using {}", text, key,
                                 DoubleToString(defaultValue)));
  return defaultValue;
}

void UtilityHelper::SetBool(engine::PreferenceStore& store, std::string_view key, bool value) {
  store.SetInt(key, value ? 1 : 0);
}

bool UtilityHelper::GetBool(const engine::PreferenceStore& store, std::string_view key, bool defaultValue) {
  // The default goes through the same 1 or 0 encoding, so a missing key gives back exactly
  // defaultValue, while a stored 2 reads as false.
  return store.GetInt(key, defaultValue ? 1 : 0) == 1;
}

// ---- numbers and angles --------------------------------------------------------------------

int32_t UtilityHelper::RoundNumber(int32_t n, int32_t divider, bool precise) {
  if (divider == 0) {
    engine::Log::Error(fmt::format("RoundNumber({}) with divider 0; left as it is", n));
    return n;
  }
  // 64 bits: a + divider may leave the 32-bit range (and so may INT32_MIN / -1).
  const int64_t a = (static_cast<int64_t>(n) / divider) * divider;
  const int64_t b = a + divider;
  // With n = 17 and divider 5, a is 15 and b is 20: precise gives 15, as 2 <= 3, and otherwise 20.
  // With n = 18 precise gives 20, as 3 <= 2 fails. With n = 15 and not precise the result is 20.
  const int64_t result = (precise && n - a <= b - n) ? a : b;
  return static_cast<int32_t>(std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

float UtilityHelper::ClampAngle(float angle, float min, float max) {
  // One turn at most is added or taken: 370 within -90..90 becomes 10, but -800 becomes -440 and
  // ends at min.
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  // Not std::clamp: a min above max must not be undefined behaviour; max wins then.
  return std::min(std::max(angle, min), max);
}

// ---- screen --------------------------------------------------------------------------------

namespace {

struct ScreenCache {
  int width = 0;
  int height = 0;
};

ScreenCache& Screen() {
  static ScreenCache cache;
  return cache;
}

const engine::Device* CurrentDevice() {
  const engine::World* world = engine::World::Current();
  return world ? world->FindService<engine::Device>() : nullptr;
}

}  // namespace

int UtilityHelper::GetScreenWidth() {
  // Width and height are cached apart, and 0 means not read yet. Once a value other than 0 is in,
  // the device is not asked again.
  if (Screen().width == 0)
    if (const engine::Device* device = CurrentDevice()) Screen().width = device->ScreenSize().x;
  return Screen().width;
}

int UtilityHelper::GetScreenHeight() {
  if (Screen().height == 0)
    if (const engine::Device* device = CurrentDevice()) Screen().height = device->ScreenSize().y;
  return Screen().height;
}

// ---- scene objects -------------------------------------------------------------------------

engine::SceneObject* UtilityHelper::FindInChildren(engine::SceneObject* object, std::string_view name,
                                                   bool includeInactive) {
  if (!object) return nullptr;
  // Stopping here cuts off the whole branch, so an active object below an inactive parent isn't
  // found either.
  if (!includeInactive && !object->ActiveInHierarchy()) return nullptr;
  if (object->Name() == name) return object;
  for (engine::SceneObject* child : object->Children())
    if (engine::SceneObject* found = FindInChildren(child, name, includeInactive)) return found;
  return nullptr;
}

std::vector<std::pair<std::string, int32_t>> UtilityHelper::LevelsByKey(engine::World& world) {
  std::vector<std::pair<std::string, int32_t>> levels;
  std::vector<LevelPartHandler*> parts;
  // Inactive objects are included so that parts hidden at the moment still appear in the report.
  // Parts come first, then lines, and equal keys are not merged.
  world.FindAll(parts, /*includeInactive=*/true);
  for (const LevelPartHandler* part : parts) levels.emplace_back(part->_prefsKey, part->currentLevel);
  std::vector<GroupController*> lines;
  world.FindAll(lines, /*includeInactive=*/true);
  for (const GroupController* line : lines) levels.emplace_back(line->_prefsKey, line->currentLevel);
  return levels;
}

}  // namespace game
