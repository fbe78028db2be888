// Travel on the game's own content: each location keeps its own coins, tickets and levels
// across travels back and forth (diamonds are the player's, shared by all), and a stored
// "CurrentLevel" starts in that location when it exists.
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/core/utility_helper.h"
#include "game/features/locations/loading_controller.h"
#include "game/features/locations/locations_controller.h"

namespace {

// Runs the real game on a fresh save directory and steps it in fixed frames of a sixtieth of a
// second, comparing what a location holds before and after the player leaves it. RealGame owns the
// app: its constructor starts it, Reach steps frames until a scene is playable, and only then can
// the controller and the wallet be used. Stored values that steer the start go in between Start
// and the first Reach. Buying and travelling both run on game time, so results depend on frames
// stepped, not on the wall clock.
constexpr double kFrame = 1.0 / 60.0;

// mkdtemp writes the unique name over the trailing X characters in place, which is why the pattern
// is a mutable string of its own. Each call gives a new directory, so no test finds another's
// saves.
std::filesystem::path MakeSaveDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "island-travel-XXXXXX").string();
  return mkdtemp(pattern.data());
}

class RealGame {
 public:
  // A constructor can't return Start's result, so it is kept for the tests to assert on. The log
  // is silenced first to keep start-up messages out of the test output.
  explicit RealGame(const std::filesystem::path& saveDir) : app_(Options(saveDir)) {
    engine::Log::SetStandardErrorEnabled(false);
    started_ = app_.Start();
  }
  bool Started() const { return started_; }
  game::GameApp& App() { return app_; }
  const std::string& Scene() { return app_.Scenes().ActiveSceneName(); }
  // Dereferenced without a check, so call it only after Reach has returned true, which has seen a
  // controller. It is looked up on each call, so no reference is kept across a travel.
  game::GameController& Game() { return *game::GameController::Instance(); }
  game::PlayerData& Wallet() { return *game::PlayerData::Instance(); }

  // Frames until the location's scene runs, its loading screen lifted and its controller up.
  bool Reach(const std::string& scene, double seconds = 20.0) {
    // Game time: the default 20 seconds are about 1200 frames. The state is tested before each
    // frame, so a scene that is already up returns at once without stepping.
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      const game::LoadingController* loading = game::LoadingController::Instance();
      const game::GameController* controller = game::GameController::Instance();
      // A missing loading screen counts as lifted, but a missing game controller counts as not
      // ready.
      if (Scene() == scene && (!loading || !loading->IsShown()) && controller && controller->IsActiveAndEnabled())
        return true;
      app_.Frame(kFrame);
    }
    return false;
  }
  void Run(double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) app_.Frame(kFrame);
  }
  // Buys `count` levels: the fast offer when there is one, else the cheapest open row.
  int Buy(int count) {
    int bought = 0;
    // Bounded so that a stuck economy ends the loop: six levels allow 300 tries, about 75 seconds
    // of game time. The caller must compare the result with `count`, as fewer may have been
    // bought.
    for (int tries = 0; bought < count && tries < 50 * count; ++tries) {
      game::GameController& game = Game();
      game.CheckAvailbleFastUpdate();
      const game::FastUpdateOffer& offer = game.CurrentFastOffer();
      // A purchase is recognised by this counter rising, not by the call having been made, so a
      // refused update isn't counted.
      const int32_t before = game.PurchaseCount();
      if (game.canUpdate && offer.available && offer.price <= game.playerCoins()) {
        game.UpdateItem(static_cast<int32_t>(offer.info.levelItemType));
      } else if (game.canUpdate) {
        BuyCheapestRow(game);
      }
      if (game.PurchaseCount() > before) ++bought;
      // Frames run after failed tries too, giving income and the update state time to change
      // before the next one.
      Run(0.25);
    }
    return bought;
  }
  void BuyCheapestRow(game::GameController& game) {
    game::UpgradeItemValues best;
    int bestTab = -1;
    for (int tab = 0; tab < 5; ++tab) {
      for (const game::UpgradeItemValues& row : game.UpgradeListValues(static_cast<game::LevelItemType>(tab))) {
        // Only rows in state 1 or 2 that the purse can pay for are candidates.
        if ((row.stateId != 1 && row.stateId != 2) || row.price > game.playerCoins()) continue;
        // A negative tab means nothing was found yet, so the price of the empty `best` is never
        // compared. On equal prices the first row found stays.
        if (bestTab < 0 || row.price < best.price) {
          best = row;
          bestTab = tab;
        }
      }
    }
    if (bestTab >= 0) game.UpdateItem(bestTab, best.levelPartHandler.Get(), best.groupController.Get(), false);
  }
  std::map<std::string, int> Levels() {
    std::map<std::string, int> levels;
    // Copied into an ordered map of its own, so the snapshot outlives the location and two of them
    // compare directly.
    for (const auto& [key, level] : game::UtilityHelper::LevelsByKey(app_.World())) levels[key] = level;
    return levels;
  }
  bool Travel(int index, const std::string& scene) {
    // A refused travel returns false at once instead of waiting out Reach's time limit.
    return game::LocationsController::Instance()->Travel(index) && Reach(scene);
  }

 private:
  static game::GameAppOptions Options(const std::filesystem::path& saveDir) {
    game::GameAppOptions options;
    options.saveDir = saveDir;
    return options;
  }
  game::GameApp app_;
  bool started_ = false;
};

// What one location holds when the player leaves it.
struct Held {
  double coins;
  int32_t tickets;
  std::map<std::string, int> levels;
};

TEST(TravelOnTheGamesContent, EachLocationKeepsItsOwnCoinsTicketsAndLevelsBackAndForth) {
  const std::filesystem::path saves = MakeSaveDir();
  RealGame game(saves);
  ASSERT_TRUE(game.Started());
  // Location 2 was entered before: open and free, so the test needn't play to 60 %.
  game.App().Prefs().SetInt("location2", 1);
  ASSERT_TRUE(game.Reach("location1"));

  game.Game().UpdateCoins(5e6, false);
  game.Game().UpdateTickets(7);
  game.Game().UpdateDiamonds(40);
  ASSERT_EQ(game.Buy(6), 6);
  // Taken after the last purchase with no frame before the travel, so it is what the location is
  // left with.
  const Held first{game.Wallet().GetCurrentCoins(), game.Wallet().GetCurrentTickets(), game.Levels()};
  const int32_t diamonds = game.Wallet().playerDiamonds();

  ASSERT_TRUE(game.Travel(2, "location2"));
  EXPECT_EQ(game.Game().currentLevelIndex, 2);
  EXPECT_LT(game.Wallet().GetCurrentCoins(), first.coins) << "a new location starts with its own purse";
  EXPECT_EQ(game.Wallet().GetCurrentTickets(), 0);
  EXPECT_EQ(game.Wallet().playerDiamonds(), diamonds) << "diamonds travel with the player";
  game.Game().UpdateCoins(2e6, false);
  game.Game().UpdateTickets(3);
  // A negative amount spends: the later check expects the total from location 1 less these 15.
  game.Game().UpdateDiamonds(-15);
  ASSERT_EQ(game.Buy(3), 3);
  const Held second{game.Wallet().GetCurrentCoins(), game.Wallet().GetCurrentTickets(), game.Levels()};
  // Each location keeps its levels under keys of its own: none of location 2's is location 1's.
  for (const auto& [key, level] : second.levels) EXPECT_EQ(first.levels.count(key), 0u) << key;
  EXPECT_FALSE(second.levels.empty());

  ASSERT_TRUE(game.Travel(1, "location1"));
  EXPECT_EQ(game.Levels(), first.levels);
  EXPECT_EQ(game.Wallet().GetCurrentTickets(), first.tickets);
  // The purse grew by the income paid meanwhile (none while away), never shrank.
  EXPECT_GE(game.Wallet().GetCurrentCoins(), first.coins);
  EXPECT_EQ(game.Wallet().playerDiamonds(), diamonds - 15);

  ASSERT_TRUE(game.Travel(2, "location2"));
  EXPECT_EQ(game.Levels(), second.levels);
  EXPECT_EQ(game.Wallet().GetCurrentTickets(), second.tickets);
  EXPECT_GE(game.Wallet().GetCurrentCoins(), second.coins);
  // There and back and there again makes three; the start in location 1 isn't counted.
  EXPECT_EQ(game::EventCounters::Of(game.App().World()).Get("travels"), 3);
  EXPECT_EQ(game.App().Prefs().GetInt("CurrentLevel"), 2);
}

TEST(TravelOnTheGamesContent, AStoredLocationStartsThereAndAnUnknownOneFallsBackToTheFirst) {
  const struct {
    int32_t stored;
    const char* scene;
    int32_t index;
  } cases[] = {{2, "location2", 2}, {3, "location3", 3}, {99, "location1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new directory for each case keeps the stored location of one from reaching the next.
    RealGame game(MakeSaveDir());
    ASSERT_TRUE(game.Started());
    // Written after Start but before Reach steps a frame: the starting location must still follow
    // it.
    game.App().Prefs().SetInt("CurrentLevel", c.stored);
    ASSERT_TRUE(game.Reach(c.scene));
    EXPECT_EQ(game.Game().currentLevelIndex, c.index);
  }
}

}  // namespace
