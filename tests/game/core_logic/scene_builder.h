// scene_builder.h - small locations for tests, written as scene JSON.
//
//   json objects = {Controller({{"enviromentHandlers", {"env"}}}),
//                   Line("env", game::LevelItemType::Enviroment, {10, 10}, {{"_baseCost", 50}})};
//   world.Load(objects.dump());
//
// A line "x" gets groups "x_g0", "x_g1", ... as children and the key prefixes "t.x." (line)
// and "t.x.g0." (groups); a level part "p" gets the prefix "t.p." and a child "p_land".
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/group_settings.h"

namespace test {

using json = nlohmann::json;

// Adds the fields of `extra` (an object; null, as a bare {} argument gives, adds nothing).
inline void Merge(json& into, const json& extra) {
  if (extra.is_object()) into.update(extra);
}

inline json Controller(json fields = json::object()) {
  json component = {{"type", "GameController"}};
  Merge(component, fields);
  return {{"id", "game"}, {"components", {component}}};
}

inline json Settings(game::LevelItemType kind, json fields = json::object()) {
  json settings = {{"_levelItemType", static_cast<int>(kind)}, {"_baseCost", 100}, {"_costMultilipe", 1.1},
                   {"_currency", 10}, {"_currencyMultilipe", 1.1}, {"_name", "Test.Line"}};
  Merge(settings, fields);
  return settings;
}

inline json Line(const std::string& id, game::LevelItemType kind, const std::vector<int>& groupMaxima,
                 json settings = json::object(), json lineFields = json::object(), json groupFields = json::object()) {
  json groups = json::array();
  json groupIds = json::array();
  int sum = 0;
  for (size_t i = 0; i < groupMaxima.size(); ++i) {
    const std::string gid = id + "_g" + std::to_string(i);
    json handler = {{"type", "GroupHandler"}, {"_prefsKey", "t." + id + ".g" + std::to_string(i) + "."},
                    {"maxLevel", groupMaxima[i]}};
    Merge(handler, groupFields);
    groups.push_back({{"id", gid}, {"components", {handler}}});
    groupIds.push_back(gid);
    sum += groupMaxima[i];
  }
  json line = {{"type", "GroupController"}, {"groupSettings", Settings(kind, settings)},
               {"_prefsKey", "t." + id + "."}, {"maxLevel", sum}, {"_groups", groupIds}};
  Merge(line, lineFields);
  return {{"id", id}, {"components", {line}}, {"children", groups}};
}

inline json Part(const std::string& id, int maxLevel, json settings = json::object(), json fields = json::object()) {
  json part = {{"type", "LevelPartHandler"}, {"groupSettings", Settings(game::LevelItemType::Island, settings)},
               {"_prefsKey", "t." + id + "."}, {"maxLevel", maxLevel}, {"levelPart", id + "_land"}};
  Merge(part, fields);
  return {{"id", id}, {"components", {part}}, {"children", {{{"id", id + "_land"}}}}};
}

}  // namespace test
