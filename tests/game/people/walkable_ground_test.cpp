// Location 1's walkable ground: the bake of its land and obstacles gives a grid that people
// can cross between the camps, that keeps them off the sea and out of the huts, and that
// re-bakes only around a stage that comes or goes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/nav/nav_world.h"
#include "engine/object/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "game/world/people/bot_area.h"
#include "game/world/people/interactive_zone.h"
#include "game/world/people/way_point_handler.h"

namespace {

// Loads location 1 at its fullest and checks the navigation grid baked from it: how much is
// walkable, which spots are, whether camps connect, and how little is baked again when a hut
// changes. Each test loads the location through the same helper, then calls Refresh before reading
// the grid, and again after each change to the scene. Positions are turned into cells by the grid
// itself, so the checks don't depend on its cell size.
constexpr double kFrame = 1.0 / 60.0;

// Location 1 with every part and line at its maximum, so every stage stands.
bool LoadFullLocation(game::GameApp& app) {
  if (!app.Start()) return false;
  // 5.5 seconds of frames, to get past the loading into the first location; the scene's name is
  // then checked.
  for (int i = 0; i < 330; ++i) app.Frame(kFrame);
  if (app.Scenes().ActiveSceneName() != "location1") return false;
  std::vector<game::GroupController*> lines;
  // Inactive objects are included, since lines and parts not yet reached in play need their
  // maximum level too.
  app.World().FindAll(lines, true);
  // Written to the stored preferences, not to the live objects. The location must therefore be up
  // once to supply the keys and maxima, then be loaded again to take up the levels.
  for (const auto* line : lines) app.Prefs().SetInt(line->_prefsKey + "level", line->maxLevel);
  std::vector<game::LevelPartHandler*> parts;
  app.World().FindAll(parts, true);
  for (const auto* part : parts) app.Prefs().SetInt(part->_prefsKey + "level", part->maxLevel);
  if (!app.Scenes().LoadScene("location1")) return false;
  // Two seconds for the reloaded scene to settle before a test looks at it.
  for (int i = 0; i < 120; ++i) app.Frame(kFrame);
  return true;
}

// Prints the largest z first, so the map has +z at the top. Every second row is skipped because
// characters are about twice as tall as wide.
void PrintGrid(const engine::NavGrid& grid) {
  for (int z = grid.Depth() - 1; z >= 0; z -= 2) {
    std::string row;
    for (int x = 0; x < grid.Width(); x += 1) {
      if (!grid.Walkable(x, z)) { row += '.'; continue; }
      const float h = grid.CellHeight(x, z);
      // One digit per half metre of height, capped at 9: 1.3 m gives 2, and 4.5 m or more gives 9.
      row += static_cast<char>('0' + std::min(9, static_cast<int>(h * 2.0f)));
    }
    std::printf("%s\n", row.c_str());
  }
}

TEST(WalkableGround, TheFullIslandBakesIntoOneWalkableSpreadOffTheSeaAndTheHuts) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app({});
  ASSERT_TRUE(LoadFullLocation(app));
  engine::NavWorld* nav = engine::NavWorld::Find(app.World());
  ASSERT_NE(nav, nullptr) << "location 1 must bring a walkable surface";
  // Brings the grid up to date with the colliders now standing, so it must come before the grid is
  // read.
  nav->Refresh();
  const engine::NavGrid& grid = nav->Grid();
  ASSERT_TRUE(grid.Baked());
  if (std::getenv("PRINT_GRID")) PrintGrid(grid);

  int walkable = 0;
  for (int z = 0; z < grid.Depth(); ++z)
    for (int x = 0; x < grid.Width(); ++x) walkable += grid.Walkable(x, z) ? 1 : 0;
  // A share of the whole grid, sea included. The lower bound catches land that was lost, the upper
  // one water that became walkable.
  const float share = static_cast<float>(walkable) / static_cast<float>(grid.CellCount());
  EXPECT_GT(share, 0.25f) << "the land should be most of the middle of the grid";
  EXPECT_LT(share, 0.6f) << "the sea around the island must not be walkable";

  const struct {
    const char* what;
    glm::vec3 where;
    bool walkable;
  } spots[] = {
      {"between the gatherers' tents", {4.0f, 1.0f, -12.0f}, true},
      {"beside the hunters' fire", {14.0f, 1.0f, 4.5f}, true},
      {"the island's middle", {0.0f, 1.0f, 0.0f}, true},
      {"a tent of the gatherers' big camp", {7.5f, 1.0f, -12.0f}, false},
      {"a hut of the lodge", {21.0f, 1.0f, -1.0f}, false},
      {"the sea south of the shore", {0.0f, 0.0f, -23.0f}, false},
      {"the sea east of the forest coast", {27.0f, 0.0f, 20.0f}, false},
  };
  for (const auto& spot : spots) {
    SCOPED_TRACE(spot.what);
    int x = 0, z = 0;
    // Fails for a place outside the grid, where the cell indices would mean nothing, so it must
    // hold before they are used.
    ASSERT_TRUE(grid.CellOf(spot.where, x, z));
    EXPECT_EQ(grid.Walkable(x, z), spot.walkable);
  }
  std::vector<glm::vec3> corners;
  // Both ends are spots found walkable above, so a failure here means the ground between them is
  // broken.
  EXPECT_EQ(nav->Plan({4.0f, 1.0f, -12.0f}, {14.0f, 1.0f, 4.5f}, corners), engine::NavPathResult::Found)
      << "the two camps must be connected";
  EXPECT_EQ(nav->Plan({4.0f, 1.0f, -12.0f}, {-16.0f, 1.0f, -2.0f}, corners), engine::NavPathResult::Found)
      << "the meadow joins the island";
}

TEST(WalkableGround, AStageThatGoesOrComesReBakesOnlyTheCellsAroundIt) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app({});
  ASSERT_TRUE(LoadFullLocation(app));
  engine::NavWorld& nav = engine::NavWorld::Of(app.World());
  nav.Refresh();
  std::vector<engine::BoxCollider*> boxes;
  app.World().FindAll(boxes);
  engine::SceneObject* hut = nullptr;
  // Picked by name and by place, within 0.1 m of (21, -1), as the name alone needn't be unique. It
  // is the lodge hut that the spots of the first test find blocked.
  for (engine::BoxCollider* box : boxes) {
    const glm::vec3 at = box->Object().Position();
    if (box->Object().Name() == "Hut" && std::abs(at.x - 21.0f) < 0.1f && std::abs(at.z + 1.0f) < 0.1f)
      hut = &box->Object();
  }
  ASSERT_NE(hut, nullptr) << "a hut of the lodge's last stage";
  // The load has baked already, so only the difference from here is checked.
  const uint64_t bakesBefore = nav.bakes;
  int x = 0, z = 0;
  // The cell is looked up once and used for both states, so the two checks concern the same
  // ground.
  ASSERT_TRUE(nav.Grid().CellOf(hut->Position(), x, z));

  hut->SetActive(false);
  nav.Refresh();
  EXPECT_EQ(nav.bakes, bakesBefore + 1);
  EXPECT_GT(nav.lastBakedCells, 0);
  // A twentieth of the grid: of 10000 cells, fewer than 500 may be baked again. A full bake would
  // pass the walkable check but fail here.
  EXPECT_LT(nav.lastBakedCells, nav.Grid().CellCount() / 20) << "only around the hut";
  EXPECT_TRUE(nav.Grid().Walkable(x, z)) << "the hut's ground is free once it is gone";

  hut->SetActive(true);
  nav.Refresh();
  // The way back matters too: a stage that appears must block its ground again.
  EXPECT_FALSE(nav.Grid().Walkable(x, z));
  EXPECT_LT(nav.lastBakedCells, nav.Grid().CellCount() / 20);
}

TEST(WalkableGround, EveryPlaceThePeopleAreSentToIsOnTheGroundOfTheirCamp) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app({});
  ASSERT_TRUE(LoadFullLocation(app));
  engine::NavWorld& nav = engine::NavWorld::Of(app.World());
  nav.Refresh();
  // A camp's places must all be one walk apart: each is reached from the first of its area.
  auto expectReachable = [&](const engine::SceneObject& point, const engine::SceneObject& group) {
    SCOPED_TRACE(point.FileId() + " of " + group.Name());
    const game::BotArea* area = group.Find("Area") ? group.Find("Area")->GetComponent<game::BotArea>() : nullptr;
    ASSERT_TRUE(area && !area->_pathPoints.empty() && area->_pathPoints.front().Get()) << "the camp has no area";
    // The reference for the whole camp. If each place can be reached from it, the places are
    // connected with one another through it.
    const engine::SceneObject& first = *area->_pathPoints.front().Get();
    glm::vec3 onGround;
    // Only 0.3 m of search is allowed, so a point inside a hut or out at sea isn't excused by
    // ground somewhere near.
    EXPECT_TRUE(nav.SamplePosition(point.Position(), 0.3f, onGround))
        << "off the walkable ground at " << point.Position().x << ", " << point.Position().z;
    EXPECT_TRUE(nav.Reachable(first.Position(), point.Position())) << "cut off from its camp";
  };
  std::vector<game::BotArea*> areas;
  // Inactive areas are included, so a camp that happens to be switched off is checked as well.
  app.World().FindAll(areas, true);
  ASSERT_FALSE(areas.empty());
  for (game::BotArea* area : areas) {
    for (const auto& point : area->_pathPoints) {
      ASSERT_NE(point.Get(), nullptr);
      // The area's parent is the camp, in which the lambda looks up the child named Area.
      expectReachable(*point.Get(), *area->Object().Parent());
    }
  }
  std::vector<game::InteractiveZone*> zones;
  app.World().FindAll(zones, true);
  for (game::InteractiveZone* zone : zones) {
    for (const auto& point : zone->_pathPoints) {
      ASSERT_NE(point.Get(), nullptr);
      // A zone's points are components, so their scene object is fetched first; an area's points
      // are scene objects already. The zone is measured against the area of the camp they share.
      expectReachable(point.Get()->Object(), *zone->Object().Parent());
    }
  }
}

}  // namespace
