// The future island (location 3) as a player who saved there gets it: it loads without a
// complaint, keeps its progress under its own keys, names everything in every language, and
// lives: its herd roams, its boats, maglev cars and drones go round, and its lamps and windows
// light up when night falls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/object/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/group_settings.h"
#include "game/core/level_part_handler.h"
#include "game/core/utility_helper.h"
#include "game/services/localization/localization_manager.h"
#include "game/world/animals/animal_ai.h"
#include "game/world/day_night_cycle.h"
#include "game/world/light_controller.h"
#include "game/world/vehicles/vehicle_ai.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesToLocation = 10 * 60;  // start-up takes 4.2 s; the load a few frames more

// Starts the game with a save that was left in location 3.
bool StartInTheFuture(game::GameApp& app) {
  if (!app.Start()) return false;
  app.Prefs().SetInt("CurrentLevel", 3);
  for (int frame = 0; frame < kFramesToLocation && app.Scenes().ActiveSceneName() != "location3"; ++frame)
    app.Frame(kFrame);
  for (int frame = 0; frame < 120; ++frame) app.Frame(kFrame);  // every start has run
  return app.Scenes().ActiveSceneName() == "location3";
}

// The texts a player reads about the island: level parts, lines and their stages.
std::vector<std::string> IslandTextKeys(engine::World& world) {
  std::vector<std::string> keys;
  std::vector<game::GroupController*> lines;
  std::vector<game::LevelPartHandler*> parts;
  std::vector<game::GroupHandler*> groups;
  world.FindAll(lines, /*includeInactive=*/true);
  world.FindAll(parts, /*includeInactive=*/true);
  world.FindAll(groups, /*includeInactive=*/true);
  for (const game::GroupController* line : lines)
    if (line->groupSettings) keys.push_back(line->groupSettings->_name);
  for (const game::LevelPartHandler* part : parts)
    if (part->groupSettings) keys.push_back(part->groupSettings->_name);
  for (const game::GroupHandler* group : groups)
    for (const game::GroupLevel& stage : group->groupLevels) keys.push_back(stage.name);
  return keys;
}

TEST(FutureIsland, ASaveInLocation3OpensItWithItsOwnKeysAndTextsAndNoErrorLine) {
  engine::Log::SetStandardErrorEnabled(false);
  engine::LogCapture log;
  game::GameApp app({});
  ASSERT_TRUE(StartInTheFuture(app)) << "stuck before the future island";
  for (const engine::LogCapture::Line& line : log.Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;

  // A line or part saved under another location's key would share that location's levels.
  const auto levels = game::UtilityHelper::LevelsByKey(app.World());
  EXPECT_EQ(levels.size(), 20u) << "five level parts and fifteen lines";
  for (const auto& [key, level] : levels) {
    EXPECT_EQ(key.rfind("l3.", 0), 0u) << key;
    EXPECT_EQ(level, 0) << key << ": a new island starts bare";
  }

  const std::vector<std::string> keys = IslandTextKeys(app.World());
  EXPECT_EQ(keys.size(), 20u + 30u * 3u) << "twenty names and three stages for each of thirty groups";
  game::LocalizationManager& texts = game::LocalizationManager::Of(app.World());
  for (const char* language : {"English", "French", "German", "Portuguese", "Russian", "Spanish"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(texts.SetLanguage(language));
    for (const std::string& key : keys) {
      EXPECT_EQ(key.rfind("l3.", 0), 0u) << key << " is not one of the future's names";
      EXPECT_TRUE(texts.HasKey(key)) << key;
    }
  }
}

TEST(FutureIsland, ItsFiguresMoveAndItsLightsComeOnWhenNightFalls) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app({});
  ASSERT_TRUE(StartInTheFuture(app));
  engine::World& world = app.World();
  std::vector<game::AnimalAI*> animals;
  std::vector<game::VehicleAI*> vehicles;
  std::vector<game::LightController*> lights;
  world.FindAll(animals);
  world.FindAll(vehicles);
  world.FindAll(lights);
  ASSERT_GE(animals.size(), 3u);
  ASSERT_GE(vehicles.size(), 4u) << "the hover boat, the maglev car and two drones";
  ASSERT_FALSE(lights.empty()) << "the decks' lamps stand from the start";
  const game::DayNightCycle* cycle = world.FindFirst<game::DayNightCycle>();
  ASSERT_NE(cycle, nullptr);
  ASSERT_TRUE(cycle->isDay);
  for (const game::LightController* light : lights) EXPECT_FALSE(light->LightsOn()) << light->Object().Name();

  std::vector<glm::vec3> starts;
  for (const game::AnimalAI* animal : animals) starts.push_back(animal->Object().Position());
  for (const game::VehicleAI* vehicle : vehicles) starts.push_back(vehicle->Object().Position());
  // The first change of the time of day comes 200 s after the start; the lights follow once
  // the sky has turned.
  for (int frame = 0; frame < 60 * 210 && cycle->isDay; ++frame) app.Frame(kFrame);
  for (int frame = 0; frame < 60 * 3; ++frame) app.Frame(kFrame);
  ASSERT_FALSE(cycle->isDay) << "night never came";

  size_t index = 0;
  for (const game::AnimalAI* animal : animals)
    EXPECT_GT(glm::distance(animal->Object().Position(), starts[index++]), 0.5f) << animal->Object().Name() << " stood still";
  for (const game::VehicleAI* vehicle : vehicles)
    EXPECT_GT(glm::distance(vehicle->Object().Position(), starts[index++]), 1.0f) << vehicle->Object().Name() << " did not go";
  world.FindAll(lights);
  for (const game::LightController* light : lights) EXPECT_TRUE(light->LightsOn()) << light->Object().Name();
}

}  // namespace
