// The golden save: a store file written by an early build after a quarter of an hour of bot
// play (tests/fixtures/saves/golden-v1). Every later build must load it to the same coins,
// levels and price terms; a change of the saved format must migrate it, never lose it.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "game/app/game_app.h"
#include "game/core/game_controller.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "game/core/player_data.h"
#include "game/core/save_format.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The application version the golden file was written with. Saved price terms only count for
// the version that saved them; after a version change they are worked out afresh.
constexpr const char* kWrittenWith = "0.1.0";
constexpr double kCoins = 6035.327047029199;
constexpr double kBestIncomeRate = 35.89593575837182;

struct Upgrade {
  const char* prefsKey;
  int32_t level;
  double savedTerm;  // 0: none saved (the start rule gives one)
  double startTermFactor;  // seconds of best income a term gets without a saved one
};

// What the file holds, read from it once with sqlite3 when it was made.
const Upgrade kUpgrades[] = {
    {"l1.line.beach.", 6, 95.9428465905756, 3.0},
    {"l1.line.forest.", 10, 70.45374920488165, 3.0},
    {"l1.line.gatherers.", 11, 97.72180745429776, 3.0},
    {"l1.line.berries.", 0, 0.0, 3.0},
    {"l1.line.hunters.", 0, 0.0, 3.0},
    {"l1.line.totems.", 0, 0.0, 3.0},
    {"l1.part.shore.", 3, 7413.665316419358, 3.0},
    {"l1.part.meadow.", 0, 7817.74459634382, 3.0},
    {"l1.part.cliff.", 0, 0.0, 3.0},
};

class GoldenCopy {
 public:
  GoldenCopy() {
    path_ = std::filesystem::temp_directory_path() / ("island-golden-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::copy_file(std::filesystem::path(ISLAND_FIXTURES_DIR) / "saves/golden-v1/prefs.sqlite",
                               path_ / "prefs.sqlite");
  }
  ~GoldenCopy() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void RunFor(game::GameApp& app, double seconds) {
  const long frames = static_cast<long>(seconds / kFrame + 0.5);
  for (long i = 0; i < frames; ++i) app.Frame(kFrame);
}

template <class T>
std::map<std::string, T*> ByPrefsKey(engine::World& world) {
  std::vector<T*> found;
  world.FindAll(found, true);
  std::map<std::string, T*> map;
  for (T* item : found) map[item->_prefsKey] = item;
  return map;
}

TEST(GoldenSave, LoadsToTheSameCoinsLevelsAndTerms) {
  GoldenCopy copy;
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.saveDir = copy.Path();
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  app.Frame(kFrame);  // the start-up scene: the wallet has loaded
  ASSERT_NE(game::PlayerData::Instance(), nullptr);
  EXPECT_DOUBLE_EQ(game::PlayerData::Instance()->GetCurrentCoins(), kCoins);
  RunFor(app, 5.0);  // the start-up screen, then location 1 ("CurrentLevel") loads and starts
  engine::Log::SetStandardErrorEnabled(true);

  game::GameController* game = game::GameController::Instance();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->currentLevelIndex, 1);

  const bool sameVersion = engine::Device::AppVersion() == kWrittenWith;
  const auto lines = ByPrefsKey<game::GroupController>(app.World());
  const auto parts = ByPrefsKey<game::LevelPartHandler>(app.World());
  for (const Upgrade& u : kUpgrades) {
    double term = 0.0;
    int32_t level = -1;
    if (auto it = lines.find(u.prefsKey); it != lines.end()) {
      term = it->second->PriceMultilipe();
      level = it->second->currentLevel;
    } else if (auto p = parts.find(u.prefsKey); p != parts.end()) {
      term = p->second->PriceMultilipe();
      level = p->second->currentLevel;
    } else {
      ADD_FAILURE() << u.prefsKey << " is not in location 1 any more";
      continue;
    }
    EXPECT_EQ(level, u.level) << u.prefsKey;
    // Nothing was bought in these seconds, so every term is still the one of the load.
    const double expected = sameVersion && u.savedTerm > 0.0 ? u.savedTerm : u.startTermFactor * kBestIncomeRate;
    EXPECT_DOUBLE_EQ(term, expected) << u.prefsKey;
  }
  // Every line and part of the file, not only the ones above, keeps its level.
  int32_t levelSum = 0;
  for (const auto& [key, line] : lines) levelSum += line->currentLevel;
  for (const auto& [key, part] : parts) levelSum += part->currentLevel;
  EXPECT_EQ(levelSum, 6 + 10 + 11 + 3);
  EXPECT_EQ(app.Prefs().GetInt(game::SaveFormat::Key), game::SaveFormat::Current);
}

}  // namespace
