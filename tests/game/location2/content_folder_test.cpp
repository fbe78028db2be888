// A content folder handed to the game (ISLAND_CONTENT_DIR, or the app's option) is where a
// location's prices and incomes come from too, not only its scenes: an authoring copy with a
// changed price plays with that price.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/group_controller.h"
#include "game/core/group_settings.h"

namespace {

// Copies the default content to a temporary folder, multiplies one price there by seven and starts
// the game on that copy. The changed price must then arrive in the settings of a line in the
// loaded location. The edit has to be on disk before the app is built and started.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesToLocation = 10 * 60;

// Runs up to 600 frames, or 10 s of game time, until location1 is active. The result is null if
// the beach line isn't found, so callers check it before use.
const game::GroupController* FirstLine(game::GameApp& app) {
  for (int frame = 0; frame < kFramesToLocation && app.Scenes().ActiveSceneName() != "location1"; ++frame)
    app.Frame(kFrame);
  std::vector<game::GroupController*> lines;
  app.World().FindAll(lines);
  for (const game::GroupController* line : lines)
    if (line->_prefsKey == "l1.line.beach.") return line;
  return nullptr;
}

TEST(ContentFolder, PricesComeFromTheFolderTheScenesComeFrom) {
  const std::filesystem::path copy = std::filesystem::temp_directory_path() / "island-content-folder-test";
  // An ASSERT that fails below returns before the final clean-up, so a folder left by such a run
  // is cleared first.
  std::filesystem::remove_all(copy);
  std::filesystem::copy(game::GameApp::DefaultContentDir(), copy, std::filesystem::copy_options::recursive);
  const std::filesystem::path settings = copy / "settings" / "location1.json";
  nlohmann::json records;
  {
    std::ifstream in(settings);
    records = nlohmann::json::parse(in);
  }
  const double builtPrice = records["groupSettings"]["Beach"]["_baseCost"].get<double>();
  records["groupSettings"]["Beach"]["_baseCost"] = builtPrice * 7.0;
  // The temporary stream is flushed and closed at the end of this statement, before the game reads
  // the file.
  std::ofstream(settings) << records.dump(1);

  game::GameAppOptions options;
  options.contentDir = copy;
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  const game::GroupController* line = FirstLine(app);
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->groupSettings->_baseCost, builtPrice * 7.0) << "the build's own settings were read instead";
  EXPECT_EQ(game::GroupSettingsLibrary::Of(app.World()).Directory(), copy / "settings");
  std::filesystem::remove_all(copy);
}

}  // namespace
