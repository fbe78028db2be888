// group_settings.cpp - reading price and income records, and the library of settings files.
#include "game/core/group_settings.h"

#include <fmt/format.h>

#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_file.h"

namespace game {

// Turns JSON settings records into GroupSettings and hands them out through shared pointers. A
// component's field enters at LoadGroupSettingsField, which converts an inline record on the spot
// or passes a reference to the world's library. The library splits the reference, loads the named
// file on first use and then answers from its cache. Both routes convert through
// ReadGroupSettings, so defaults and range checks are the same. Library failures travel back as
// text until LoadGroupSettingsField reports them on the component's field.
GroupSettings ReadGroupSettings(engine::Fields& record) {
  const GroupSettings defaults;
  GroupSettings out;
  const int kind = record.Int("_levelItemType", static_cast<int>(defaults._levelItemType));
  // The range is tested before the cast, so 6 or -1 is reported and the default kind stays in
  // place. Reading then goes on, so the remaining fields are still checked.
  if (kind < 0 || kind > static_cast<int>(LevelItemType::None)) {
    record.Fail("_levelItemType", "expected a kind from 0 (Island) to 5 (None)");
  } else {
    out._levelItemType = static_cast<LevelItemType>(kind);
  }
  out._levelsBetween = record.Int("_levelsBetween", defaults._levelsBetween);
  out._baseCost = record.Double("_baseCost", defaults._baseCost);
  out._costMultilipe = record.Float("_costMultilipe", defaults._costMultilipe);
  out._currency = record.Float("_currency", defaults._currency);
  out._currencyMultilipe = record.Float("_currencyMultilipe", defaults._currencyMultilipe);
  out._icon = record.String("_icon", defaults._icon);
  out._name = record.String("_name", defaults._name);
  return out;
}

// ---- library -------------------------------------------------------------------------------

GroupSettingsLibrary::GroupSettingsLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}

GroupSettingsLibrary& GroupSettingsLibrary::Of(engine::World& world) {
  if (auto* library = world.FindService<GroupSettingsLibrary>()) return *library;
  return *world.SetService(
      std::make_unique<GroupSettingsLibrary>(std::filesystem::path(ISLAND_CONTENT_DIR) / "settings"));
}

const GroupSettingsLibrary::File& GroupSettingsLibrary::Load(const std::string& fileName) {
  if (auto found = files_.find(fileName); found != files_.end()) return found->second;
  // The entry is made before the file is read, so an early return leaves its error in the cache: a
  // missing or broken file is not tried again. Map nodes do not move, so a returned reference
  // holds while more files are added.
  File& file = files_[fileName];
  const std::string shortName = "settings/" + fileName + ".json";
  std::string text;
  nlohmann::json document;
  if (!engine::ReadTextFile(directory_ / (fileName + ".json"), shortName, text, file.error)) return file;
  if (!engine::ParseJsonText(text, shortName, document, file.error)) return file;
  const auto records = document.find("groupSettings");
  // find gives end() on a document that is not an object, which is why it may run before the
  // is_object test.
  if (!document.is_object() || records == document.end() || !records->is_object()) {
    file.error = fmt::format("{}: expected a record \"groupSettings\" of named settings", shortName);
    return file;
  }
  for (const auto& [name, value] : records->items()) {
    if (!value.is_object()) {
      file.badRecords[name] = fmt::format("{}: record \"{}\": expected a record", shortName, name);
      continue;
    }
    // Each record gets its own context, so one bad record does not spoil its neighbours. Only its
    // first error is kept, for Find to return later.
    engine::LoadContext context(shortName);
    engine::Fields fields(value, context, name);
    auto settings = std::make_shared<GroupSettings>(ReadGroupSettings(fields));
    if (context.Failed()) {
      file.badRecords[name] = context.Errors().front();
      continue;
    }
    file.records[name] = std::move(settings);
  }
  return file;
}

std::shared_ptr<const GroupSettings> GroupSettingsLibrary::Find(std::string_view reference, std::string& error) {
  // The last slash splits the reference: "a/b/c" means file "a/b" and record "c". A record whose
  // name holds a slash can't be reached. "/c", "a/" and a text without a slash are refused.
  const size_t slash = reference.rfind('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == reference.size()) {
    error = fmt::format("expected \"<settings file>/<record>\", found \"{}\"", reference);
    return nullptr;
  }
  const std::string fileName(reference.substr(0, slash));
  const std::string_view recordName = reference.substr(slash + 1);
  // Any ".." is refused before the name becomes part of a path, even inside a name such as "a..b".
  if (fileName.find("..") != std::string::npos) {
    error = fmt::format("settings file names may not hold \"..\": \"{}\"", reference);
    return nullptr;
  }
  const File& file = Load(fileName);
  if (!file.error.empty()) {
    error = file.error;
    return nullptr;
  }
  if (auto record = file.records.find(recordName); record != file.records.end()) return record->second;
  if (auto bad = file.badRecords.find(recordName); bad != file.badRecords.end()) {
    error = bad->second;
    return nullptr;
  }
  error = fmt::format("settings/{}.json has no record \"{}\"", fileName, recordName);
  return nullptr;
}

std::shared_ptr<const GroupSettings> LoadGroupSettingsField(engine::Fields& fields, engine::World& world) {
  const nlohmann::json* raw = fields.Raw("groupSettings");
  if (!raw || raw->is_null()) {
    fields.Fail("groupSettings", "a settings record is needed (\"<file>/<record>\" or an inline record)");
    return nullptr;
  }
  if (raw->is_object()) {
    // An inline record is read through the component's own fields. It becomes a new object for
    // this component alone and does not enter the library.
    engine::Fields record = fields.Record("groupSettings");
    return std::make_shared<GroupSettings>(ReadGroupSettings(record));
  }
  if (!raw->is_string()) {
    fields.Fail("groupSettings", "expected \"<file>/<record>\" or a record");
    return nullptr;
  }
  std::string error;
  auto settings = GroupSettingsLibrary::Of(world).Find(raw->get<std::string>(), error);
  if (!settings) fields.Fail("groupSettings", error);
  return settings;
}

}  // namespace game
