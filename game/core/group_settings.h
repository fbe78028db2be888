// group_settings.h - prices and income of level parts and group lines, and where they come from.
//
// One GroupSettings record is shared by every object that points to it. Records live in
// settings files, content/settings/<file>.json:
//
//   { "groupSettings": {
//       "Shore": { "_levelItemType": 0, "_baseCost": 100, "_costMultilipe": 1.1,
//                  "_currency": 2, "_currencyMultilipe": 1.1, "_name": "Island.Shore" } } }
//
// and a component names one as "<file>/<record>" in its "groupSettings" field:
//
//   { "type": "GroupController", "groupSettings": "location1/Hunters", ... }
//
// A component may also carry the record inline ("groupSettings": { ...fields... }), which is
// handy in tests. A missing file, an unknown record or a field of the wrong kind fails the
// scene load with a message naming the settings file and the field.
//
// The world's GroupSettingsLibrary (a service, made on first use with the content directory's
// settings/ folder) reads each file once and keeps its records for the life of the world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Fields;
class World;
}  // namespace engine

namespace game {

// The kind of a group line, a level part and an upgrade row (also the upgrade tab number).
enum class LevelItemType : int32_t { Island = 0, Humans = 1, Animals = 2, Enviroment = 3, Buildings = 4, None = 5 };

struct GroupSettings {
  LevelItemType _levelItemType = LevelItemType::Animals;
  int32_t _levelsBetween = 5;      // endless lines: how far past the level the next target is shown
  double _baseCost = 100.0;        // price factor
  float _costMultilipe = 1.1f;     // price exponent
  float _currency = 10.0f;         // income factor (coins a second, or coins a collection)
  float _currencyMultilipe = 1.1f; // income exponent
  std::string _icon;               // icon name in the upgrade lists; empty: none
  std::string _name;               // localization key of the name ("High Cliff" and
                                   // "Forest Coast" also mark special level parts)
};

// What the upgrade lists and the HUD show of an upgrade: its kind, icon and name key.
struct GroupInfo {
  LevelItemType levelItemType = LevelItemType::Animals;
  std::string icon;
  std::string name;
};

// Reads one record; absent fields keep the defaults above, fields of the wrong kind are
// reported through `record` (its load context fails).
GroupSettings ReadGroupSettings(engine::Fields& record);

class GroupSettingsLibrary {
 public:
  explicit GroupSettingsLibrary(std::filesystem::path directory);

  // The world's library; made with ISLAND_CONTENT_DIR/settings when the world has none.
  static GroupSettingsLibrary& Of(engine::World& world);
  const std::filesystem::path& Directory() const { return directory_; }

  // The record "<file>/<record>". Null when the file can't be read or parsed, has no such
  // record, or the record is bad; `error` then says why, naming the settings file.
  std::shared_ptr<const GroupSettings> Find(std::string_view reference, std::string& error);

 private:
  struct File {
    std::map<std::string, std::shared_ptr<const GroupSettings>, std::less<>> records;
    std::map<std::string, std::string, std::less<>> badRecords;  // record -> why it is bad
    std::string error;  // non-empty: the whole file is unusable
  };
  const File& Load(const std::string& fileName);

  std::filesystem::path directory_;
  std::map<std::string, File, std::less<>> files_;
};

// Reads a component's "groupSettings" field (a reference or an inline record). Absent or bad:
// the load fails with the reason and the result is null.
std::shared_ptr<const GroupSettings> LoadGroupSettingsField(engine::Fields& fields, engine::World& world);

}  // namespace game
