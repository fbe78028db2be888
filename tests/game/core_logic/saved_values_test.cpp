// Saved values as a hostile or damaged save holds them: every one is bounded or reset at load
// with a log line naming its key, and nothing it feeds (prices, sums, terms) goes out of range.
// Also the save's one road: getters never write, and game code never commits mid-frame.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "tests/game/core_data/recording_store.h"
#include "tests/game/core_logic/economy_world.h"
#include "tests/game/core_logic/scene_builder.h"

namespace {

using game::LevelItemType;
using test::json;

constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// A location with an endless line, a finite line (hand-collected, 3 speed levels) and a part.
json Location() {
  return json::array({test::Controller({{"LevelParts", {"part"}}, {"enviromentHandlers", {"env", "fin"}}}),
                      test::Line("env", LevelItemType::Enviroment, {10}),
                      test::Line("fin", LevelItemType::Enviroment, {10}, {}, {{"_isLevelInfinity", false}},
                                 {{"autoCollect", false}, {"collectionSpeedMaxLevel", 3},
                                  {"autoCollectingSpeedPrice", 10}}),
                      test::Part("part", 5)});
}

struct LevelCase {
  const char* key;
  int32_t saved;
  int32_t loaded;
  std::function<int32_t(test::EconomyWorld&)> read;
};

TEST(HostileSave, EveryLoadedLevelIsBoundedToItsRangeNamingTheKey) {
  const auto env = [](test::EconomyWorld& w) { return w.Get<game::GroupController>("env")->currentLevel; };
  const auto fin = [](test::EconomyWorld& w) { return w.Get<game::GroupController>("fin")->currentLevel; };
  const auto part = [](test::EconomyWorld& w) { return w.Get<game::LevelPartHandler>("part")->currentLevel; };
  const auto speed = [](test::EconomyWorld& w) { return w.Get<game::GroupHandler>("fin_g0")->collectionSpeedLevel; };
  const LevelCase cases[] = {
      {"t.env.level", kMaxInt, game::GroupController::kEndlessLevelLimit, env},
      {"t.env.level", kMinInt, 0, env},
      {"t.fin.level", 11, 10, fin},
      {"t.fin.level", -1, 0, fin},
      {"t.part.level", 6, 5, part},
      {"t.part.level", -1, 0, part},
      {"t.fin.g0.collectionSpeedLevel", kMaxInt, 3, speed},
      {"t.fin.g0.collectionSpeedLevel", -4, 0, speed},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.saved));
    test::EconomyWorld w;
    w.Store().SetInt("t.fin.level", 1);  // the speed level needs a bought group to matter
    w.Store().SetInt(c.key, c.saved);
    engine::LogCapture log;
    ASSERT_TRUE(w.Load(Location().dump()));
    EXPECT_EQ(c.read(w), c.loaded);
    EXPECT_EQ(log.Count(std::string("\"") + c.key + "\""), 1u) << "one line naming the key";
    // What the level feeds stays in range: the next target is past the level, prices are
    // finite amounts.
    const auto* line = w.Get<game::GroupController>("env");
    EXPECT_GE(line->GetCurrentMaxLevel(), line->currentLevel);
    EXPECT_TRUE(std::isfinite(line->GetCurrentPrice()));
    const double speedPrice = w.Get<game::GroupHandler>("fin_g0")->GetCollectionSpeedPrice();
    EXPECT_TRUE(std::isfinite(speedPrice) && speedPrice > 0.0) << speedPrice;
  }
}

struct RateCase {
  const char* what;
  const char* cache;  // saved best income rate, as the store's text
  const char* term;   // saved term of line "env" (this version), as text; empty: none
  bool logsCache;     // the best rate itself is named as damaged
};

TEST(HostileSave, TheBestIncomeRateIsBoundedAndNoTermGoesOutOfReach) {
  const RateCase cases[] = {
      {"a best rate no income gives", "1e20", "", true},
      {"a best rate whose terms overflow", "1e308", "", true},
      {"an infinite best rate", "inf", "", true},
      {"a negative best rate", "-5", "", true},
      {"a term far above the best rate", "20", "3e20", false},
      {"an infinite term", "20", "inf", false},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::EconomyWorld w;
    w.Store().SetString(game::PropertiesKeys::VersionID, engine::Device::AppVersion());
    w.Store().SetInt("t.env.level", 4);
    w.Store().SetString("player_production_cache", c.cache);
    if (*c.term) w.Store().SetString("t.env.priceMultilipe", c.term);
    engine::LogCapture log;
    ASSERT_TRUE(w.Load(Location().dump()));
    w.Run(1.0);
    game::GameController* game = w.Game();
    const double best = game->GetProductionCoinsPerSecond(true);
    EXPECT_TRUE(std::isfinite(best));
    EXPECT_LE(best, game->IncomeCeiling());
    if (c.logsCache) {
      EXPECT_TRUE(log.Contains("\"player_production_cache\""));
    }
    if (*c.term) {
      EXPECT_TRUE(log.Contains("\"t.env.priceMultilipe\""));
    }
    // Every term is at most its seconds of the (bounded) best rate, in memory and saved.
    const auto* env = w.Get<game::GroupController>("env");
    const auto* part = w.Get<game::LevelPartHandler>("part");
    EXPECT_LE(env->PriceMultilipe(), 3.0 * best);
    EXPECT_LE(part->PriceMultilipe(), 240.0 * best);
    for (const char* key : {"t.env.priceMultilipe", "t.fin.priceMultilipe", "t.part.priceMultilipe",
                            "player_production_cache", "player_income_average", "player_income_seconds"}) {
      if (std::string(key) == "t.env.priceMultilipe" && std::string(c.term) == "inf") continue;  // as planted
      const double saved = game::UtilityHelper::GetDouble(w.Store(), key, 0.0);
      EXPECT_TRUE(std::isfinite(saved)) << key;
      EXPECT_GE(saved, 0.0) << key;
    }
  }
}

// ---- the one road ----------------------------------------------------------------------------

class SaveRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<game::testing::RecordingStore>();
    store_ = store.get();
    w = std::make_unique<test::EconomyWorld>(std::move(store));
    // Line "lck" waits for the part's first level.
    json requirement = {{"groupRequirements", {{{"levelPartHandler", "part"}, {"requiredLevel", 1}, {"levelUnlock", 1000}}}}};
    json objects = json::array({test::Controller({{"LevelParts", {"part"}}, {"humansHandlers", {"lck"}}}),
                                test::Line("lck", LevelItemType::Humans, {5}, {}, {}, requirement),
                                test::Part("part", 5)});
    ASSERT_TRUE(w->Load(objects.dump(), 1.0e6));
    w->Run(1.0);  // the first checks have seen "lck" locked
  }
  game::testing::RecordingStore* store_ = nullptr;
  std::unique_ptr<test::EconomyWorld> w;
};

TEST_F(SaveRoad, GettersNeverWriteAndTheOpenedLineGetsItsTermWhereLevelsChange) {
  game::GameController* game = w->Game();
  auto* line = w->Get<game::GroupController>("lck");
  auto* part = w->Get<game::LevelPartHandler>("part");
  game->RewardedClick();  // the rate would rise on the next reading
  part->currentLevel = 1;  // the lock opens (as a level-up does, without its writes)
  store_->writes.clear();
  EXPECT_EQ(line->GetGroupState(), 1);
  EXPECT_EQ(part->GetGroupState(), 2);
  game->GetProductionCoinsPerSecond(true);
  game->GetProductionCoinsPerSecond(false);
  game->UpgradeListValues(LevelItemType::Humans);
  game->UpgradeListValues(LevelItemType::Island);
  EXPECT_TRUE(store_->writes.empty()) << store_->writes.front();
  // The next offer check, an action, finds the line open and gives it its term.
  game->CheckAvailbleFastUpdate();
  EXPECT_NE(std::find(store_->writes.begin(), store_->writes.end(), "t.lck.priceMultilipe"), store_->writes.end());
}

TEST_F(SaveRoad, PurchasesLeaveTheCommitToTheEndOfTheFrame) {
  game::GameController* game = w->Game();
  store_->writes.clear();
  game->UpdateTerra(w->Get<game::LevelPartHandler>("part"), false, false);
  w->Run(1.0);
  game->UpdateHumans(w->Get<game::GroupController>("lck"), false, false);
  game->UpdateTickets(3);
  game->UpdateDiamonds(2);
  w->Run(1.0);
  EXPECT_EQ(w->Get<game::GroupController>("lck")->currentLevel, 1) << "both purchases went through";
  EXPECT_EQ(std::count(store_->writes.begin(), store_->writes.end(), "<flush>"), 0);
  EXPECT_EQ(store_->GetInt("t.part.level", 0), 1);
}

// ---- the endless line's surplus ----------------------------------------------------------------

struct SurplusCase {
  const char* what;
  bool firstGroupLocked;  // the first group waits for another line's level that is never bought
  int32_t g0, g1;        // the groups' levels after two purchases past the maximum
};

TEST(EndlessLine, PurchasesPastTheMaximumGoWhereTheLoadPutsThem) {
  const SurplusCase cases[] = {
      {"open", false, 5, 3},
      {"the first group locked", true, 3, 3},
  };
  for (const SurplusCase& c : cases) {
    SCOPED_TRACE(c.what);
    json objects = json::array({test::Controller({{"enviromentHandlers", {"env", "oth"}}}),
                                test::Line("env", LevelItemType::Enviroment, {3, 3}),
                                test::Line("oth", LevelItemType::Enviroment, {3})});
    if (c.firstGroupLocked)
      objects[1]["children"][0]["components"][0]["groupRequirements"] = {
          {{"groupHandler", "oth_g0"}, {"requiredLevel", 1}, {"levelUnlock", 1000}}};
    test::EconomyWorld w;
    w.Store().SetInt("t.env.level", 6);
    ASSERT_TRUE(w.Load(objects.dump(), 1.0e9));
    for (int i = 0; i < 2; ++i) {
      w.Game()->UpdateEnviroment(w.Get<game::GroupController>("env"), false, false);
      w.Run(1.0);
    }
    EXPECT_EQ(w.Get<game::GroupHandler>("env_g0")->currentLevel, c.g0);
    EXPECT_EQ(w.Get<game::GroupHandler>("env_g1")->currentLevel, c.g1);

    test::EconomyWorld again;  // the restart
    again.Store().SetInt("t.env.level", w.Store().GetInt("t.env.level"));
    ASSERT_TRUE(again.Load(objects.dump(), 1.0e9));
    EXPECT_EQ(again.Get<game::GroupHandler>("env_g0")->currentLevel, c.g0);
    EXPECT_EQ(again.Get<game::GroupHandler>("env_g1")->currentLevel, c.g1);
    again.Game()->UpdateEnviroment(again.Get<game::GroupController>("env"), false, false);
    EXPECT_EQ(again.Get<game::GroupController>("env")->currentLevel, c.firstGroupLocked ? 6 : 9)
        << "a restart lets nothing past a lock";
  }
}

// ---- offers ------------------------------------------------------------------------------------

TEST(FastOffer, ALineThatCantLevelUpIsPassedOverAndTheOfferMovesOn) {
  test::EconomyWorld w;
  json objects = json::array({test::Controller({{"enviromentHandlers", {"env"}}, {"animalHandlers", {"ani"}}}),
                              test::Line("env", LevelItemType::Enviroment, {5}),
                              test::Line("ani", LevelItemType::Animals, {5}, {{"_baseCost", 500}})});
  ASSERT_TRUE(w.Load(objects.dump(), 1.0e6));
  game::GameController* game = w.Game();
  game->CheckAvailbleFastUpdate();
  ASSERT_EQ(game->CurrentFastOffer().groupController.Get(), w.Get<game::GroupController>("env"));
  w.Object("env_g0")->SetActive(false);  // its level-up can't run
  const double coins = game->playerCoins();
  game->UpdateItem(static_cast<int32_t>(LevelItemType::Enviroment));
  EXPECT_DOUBLE_EQ(game->playerCoins(), coins) << "nothing charged";
  EXPECT_EQ(game->CurrentFastOffer().groupController.Get(), w.Get<game::GroupController>("ani"))
      << "a held fast button buys the next line instead of retrying this one";
}

}  // namespace
