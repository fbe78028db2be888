// The Roman island as a player arrives on it: a save that names location 2 opens it without a
// fault in the log, its lines are the Roman age's own, and every name the upgrade lists show
// reads in all six languages.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_part_handler.h"
#include "game/world/animals/animal_ai.h"
#include "game/world/people/people_ai.h"

namespace {

// Starts the game on its default content, stores location 2 as the current and already entered
// one, and lets the start chain carry it there. Each test gets a fresh app that has run one more
// second in location2. The tests then search the live world for its controllers, parts and
// animals, and compare them with the save prefixes, the language tables and the bounds of the
// island.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesToLocation = 10 * 60;  // start-up takes 4.2 s; the load a few frames more

// Parsing with exceptions off turns a missing or malformed file into a discarded value. That value
// isn't an object, so the caller's is_object check fails with the language's name instead of an
// exception.
nlohmann::json Table(const std::filesystem::path& content, const char* language) {
  std::ifstream in(content / "localization" / (std::string("Localization.") + language + ".json"));
  return nlohmann::json::parse(in, nullptr, false);
}

class RomanIsland : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.Start());
    // Written after Start, which makes the preferences usable, but before the first frame, so the
    // values are in place when the start chain chooses a scene.
    app.Prefs().SetInt("CurrentLevel", 2);
    app.Prefs().SetInt("location2", 1);
    for (int frame = 0; frame < kFramesToLocation && app.Scenes().ActiveSceneName() != "location2"; ++frame)
      app.Frame(kFrame);
    ASSERT_EQ(app.Scenes().ActiveSceneName(), "location2");
    for (int frame = 0; frame < 60; ++frame) app.Frame(kFrame);
  }

  // Declared before the app, so it is capturing while the app is built and is destroyed after it.
  engine::LogCapture log;
  game::GameApp app{{}};
};

TEST_F(RomanIsland, OpensFromTheSaveWithoutAFaultAndKeepsItsOwnLevels) {
  for (const auto& line : log.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  std::vector<game::GameController*> controllers;
  app.World().FindAll(controllers);
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0]->currentLevelIndex, 2);
  // Levels saved for the stone age must not leak into Rome, nor Rome's into the stone age.
  std::vector<game::GroupController*> lines;
  app.World().FindAll(lines);
  ASSERT_EQ(lines.size(), 15u);
  for (const game::GroupController* line : lines)
    EXPECT_EQ(line->_prefsKey.rfind("l2.", 0), 0u) << line->Object().Name() << " saves under " << line->_prefsKey;
}

TEST_F(RomanIsland, EveryLinePartAndStageIsNamedInAllSixLanguages) {
  const std::filesystem::path content = app.ContentDir();
  // A set, so a name shared by several lines, parts or stages is looked up once per language.
  std::set<std::string> keys;
  std::vector<game::GroupController*> lines;
  std::vector<game::GroupHandler*> groups;
  std::vector<game::LevelPartHandler*> parts;
  app.World().FindAll(lines);
  app.World().FindAll(groups);
  app.World().FindAll(parts);
  for (const game::GroupController* line : lines) keys.insert(line->groupSettings->_name);
  for (const game::LevelPartHandler* part : parts) keys.insert(part->groupSettings->_name);
  EXPECT_EQ(parts.size(), 5u);
  EXPECT_EQ(groups.size(), 30u);
  for (const game::GroupHandler* group : groups) {
    EXPECT_EQ(group->groupLevels.size(), 3u) << group->Object().Name();
    for (const game::GroupLevel& stage : group->groupLevels) keys.insert(stage.name);
  }
  for (const char* language : {"English", "French", "German", "Portuguese", "Russian", "Spanish"}) {
    const nlohmann::json table = Table(content, language);
    ASSERT_TRUE(table.is_object()) << language;
    for (const std::string& key : keys) {
      // rfind with start position 0 can match just at the beginning, which makes it a prefix test:
      // "l2.x" gives 0, while "l1.x" gives npos.
      EXPECT_EQ(key.rfind("l2.", 0), 0u) << key << " is not one of the Roman age's keys";
      const auto text = table.find(key);
      EXPECT_TRUE(text != table.end() && text->is_string() && !text->get<std::string>().empty())
          << language << " has no text for " << key;
    }
  }
}

TEST_F(RomanIsland, ItsPeopleAndHerdWalkOnItsGround) {
  std::vector<game::AnimalAI*> animals;
  app.World().FindAll(animals);
  ASSERT_GE(animals.size(), 3u);
  std::vector<glm::vec3> starts;
  for (const game::AnimalAI* animal : animals) starts.push_back(animal->Object().Position());
  // 2400 frames, or 40 s of game time, to give the animals time to set off.
  for (int frame = 0; frame < 60 * 40; ++frame) app.Frame(kFrame);
  int moved = 0;
  for (size_t i = 0; i < animals.size(); ++i) {
    const glm::vec3 at = animals[i]->Object().Position();
    // Compares the start with the final place, so an animal that wandered and came back doesn't
    // count as moved. That is why one moved animal is enough below, while the height and distance
    // limits hold for each of them.
    if (glm::distance(at, starts[i]) > 0.5f) ++moved;
    EXPECT_GT(at.y, 0.3f) << animals[i]->Object().Name() << " sank below the island";
    EXPECT_LT(glm::length(glm::vec2(at.x, at.z)), 26.0f) << animals[i]->Object().Name() << " walked into the sea";
  }
  EXPECT_GT(moved, 0) << "the herd never moved";
  // The capture has been running since before the app was built, so errors from loading count here
  // as well as those from the walk.
  for (const char* name : {"AnimalAI", "PeopleAI", "NavAgent", "no walkable"})
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, name)) << "an error about " << name;
}

}  // namespace
