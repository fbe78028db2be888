// Location 1 as the player gets it: its herd roams on the walkable ground, its fish stay in
// their water and its boat and cart go round, with no creature complaining in the log.
#include <gtest/gtest.h>

#include <vector>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/world/animals/animal_ai.h"
#include "game/world/fish/fish.h"
#include "game/world/vehicles/vehicle_ai.h"

namespace {

// Each step is a sixtieth of a second, so the frame counts below are game time: 600 frames are 10
// s and 60 * 40 are 40 s.
constexpr double kFrame = 1.0 / 60.0;

TEST(LocationCreatures, TheHerdRoamsTheFishStayInTheirWaterAndTheVehiclesGoRound) {
  // The capture is made before the app, so errors logged while the location loads count in the
  // last check too.
  engine::LogCapture log;
  game::GameApp app({});
  ASSERT_TRUE(app.Start());
  // The loop stops at the first frame in location1, or after 10 s so that a stuck start-up fails
  // the next check instead of hanging.
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(kFrame);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  engine::World& world = app.World();
  std::vector<game::AnimalAI*> animals;
  std::vector<game::Fish*> school;
  std::vector<game::VehicleAI*> vehicles;
  world.FindAll(animals);
  world.FindAll(school);
  world.FindAll(vehicles);
  ASSERT_GE(animals.size(), 3u);
  ASSERT_GE(school.size(), 3u);
  ASSERT_GE(vehicles.size(), 2u);
  std::vector<glm::vec3> vehicleStarts;
  for (const game::VehicleAI* vehicle : vehicles) vehicleStarts.push_back(vehicle->Object().Position());

  std::vector<float> farthest(animals.size(), 0.0f);
  for (int frame = 0; frame < 60 * 40; ++frame) {
    app.Frame(kFrame);
    for (size_t i = 0; i < animals.size(); ++i) {
      // Height is left out below, so going up or down a slope doesn't count as roaming.
      const glm::vec3 offset = animals[i]->Object().Position() - animals[i]->_startPosition;
      // The largest distance is kept, since an animal may be back near its start when the run
      // ends.
      farthest[i] = std::max(farthest[i], glm::length(glm::vec2(offset.x, offset.z)));
    }
  }
  for (size_t i = 0; i < animals.size(); ++i) {
    // With a range of 10 the reach is 7 and the limit 11. The factor 1.5 leaves room for a corner
    // of the square, about 1.41 times as far from the middle as a side.
    const float reach = static_cast<float>(animals[i]->_wanderRange) * 0.5f + 2.0f;
    EXPECT_GT(farthest[i], 0.5f) << animals[i]->Object().Name() << " never left its spot";
    EXPECT_LE(farthest[i], reach * 1.5f + 0.5f) << animals[i]->Object().Name() << " left its square";
    EXPECT_TRUE(animals[i]->_useAnimations) << "the herd grazes and walks with its clips";
  }
  for (const game::Fish* fish : school)
    EXPECT_LT(glm::distance(fish->Object().Position(), fish->tankCenterGoal->Position()), 8.0f)
        << fish->Object().Name() << " swam off";
  // The straight line from start to end is measured, not the way driven.
  for (size_t i = 0; i < vehicles.size(); ++i)
    EXPECT_GT(glm::distance(vehicles[i]->Object().Position(), vehicleStarts[i]), 1.0f)
        << vehicles[i]->Object().Name() << " did not drive";
  for (const char* name : {"AnimalAI", "Fish", "VehicleAI", "tankCenterGoal", "Animator"})
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, name)) << "an error about " << name;
}

}  // namespace
