// Saved-key conventions: the location suffix rules, the value encodings of the store, and the
// small number helpers other features build on.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {
namespace {

// Pins the conventions that saved games depend on: how a location number joins a key, the key
// names, which store a world saves to, and how doubles and booleans are encoded. The encoding
// tests write through UtilityHelper and read the raw store, or plant raw values and read them back
// through the helper, so both directions are held to one format. The last tests cover rounding and
// angle clamping, which need no store.
TEST(SavedKeys, LocationSuffixRules) {
  struct Case {
    int scene;
    const char* coins;    // LocationKey: nothing for location 1
    const char* tickets;  // NumberedKey: the number always
  };
  const Case cases[] = {
      {1, "player_coins", "tickets_count1"},
      {2, "player_coins2", "tickets_count2"},
      {3, "player_coins3", "tickets_count3"},
      {10, "player_coins10", "tickets_count10"},
      {0, "player_coins0", "tickets_count0"},
  };
  // Only location 1 goes without a number, and only in LocationKey: 0 still gives "player_coins0",
  // while NumberedKey gives "tickets_count1" for 1.
  for (const Case& c : cases) {
    EXPECT_EQ(LocationKey(PropertiesKeys::PlayerCoinsCount, c.scene), c.coins) << c.scene;
    EXPECT_EQ(NumberedKey(PropertiesKeys::PlayerTicketsCount, c.scene), c.tickets) << c.scene;
  }
  EXPECT_EQ(LocationSuffix(1), "");
  EXPECT_EQ(LocationSuffix(2), "2");
}

TEST(SavedKeys, KeyNamesAreTheSaveFormat) {
  // A renamed key silently loses every player's progress.
  EXPECT_EQ(PropertiesKeys::Language, "uq.settings.language");
  EXPECT_EQ(PropertiesKeys::PlayerCoinsCount, "player_coins");
  EXPECT_EQ(PropertiesKeys::PlayerTicketsCount, "tickets_count");
  EXPECT_EQ(PropertiesKeys::PlayerNoAdTicketsCount, "player.noadtickets");
  EXPECT_EQ(PropertiesKeys::PlayerDiamondsCount, "player_diamonds");
  EXPECT_EQ(PropertiesKeys::PlayerForcedAd, "useSimpleAd");
  EXPECT_EQ(PropertiesKeys::VersionID, "uq.game.versionid");
  EXPECT_EQ(PropertiesKeys::CurrentRandomTaskType, "random_random_taskid");
  EXPECT_EQ(PropertiesKeys::AcceptTermsOfService, "accept_termsofservice");
}

TEST(SaveStore, IsTheWorldsServiceElseOneMemoryStoreSaidOnce) {
  engine::World withStore;
  engine::PreferenceStore* service = withStore.SetService(engine::MakeMemoryPreferenceStore());
  EXPECT_EQ(&UtilityHelper::SaveStore(withStore), service);

  engine::World without;
  // The capture has to exist before the first SaveStore call, which is where the fallback store is
  // made and reported. The second lookup must add no message, hence the count of 1.
  engine::LogCapture log;
  engine::PreferenceStore& first = UtilityHelper::SaveStore(without);
  first.SetInt("player_diamonds", 4);
  engine::PreferenceStore& again = UtilityHelper::SaveStore(without);
  EXPECT_EQ(&again, &first) << "every component of the world plays on the same store";
  EXPECT_EQ(again.GetInt("player_diamonds", 0), 4);
  EXPECT_EQ(log.Count("not being saved"), 1u);
}

TEST(ValueEncodings, DoublesRoundTripExactly) {
  auto store = engine::MakeMemoryPreferenceStore();
  // These values fail if digits are dropped: with six significant digits 1e15 + 1 would come back
  // as 1e15. The comparison below is exact, with no tolerance.
  const double values[] = {0.0, 0.1, 1.0 / 3.0, 99.5, 123456789.123456789, 1e15 + 1, 1e300,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  for (double v : values) {
    UtilityHelper::SetDouble(*store, "d", v);
    EXPECT_EQ(UtilityHelper::GetDouble(*store, "d"), v) << store->GetString("d");
  }
  // Stored as text, the shortest that reads back.
  UtilityHelper::SetDouble(*store, "d", 0.1);
  EXPECT_EQ(store->GetString("d"), "0.1");
  UtilityHelper::SetDouble(*store, "d", 1e300);
  EXPECT_EQ(store->GetString("d"), "1e+300");
}

TEST(ValueEncodings, DoubleReadsOfAbsentEmptyAndDamagedText) {
  auto store = engine::MakeMemoryPreferenceStore();
  EXPECT_EQ(UtilityHelper::GetDouble(*store, "absent"), 0.0);
  EXPECT_EQ(UtilityHelper::GetDouble(*store, "absent", 7.25), 7.25);
  store->SetString("empty", "");
  // Empty text is a stored value that reads as 0.0; the caller's 7.25 applies to an absent key or
  // to damaged text.
  EXPECT_EQ(UtilityHelper::GetDouble(*store, "empty", 7.25), 0.0);

  engine::LogCapture log;
  // Text must parse as a whole, so "12abc" does not read as 12 nor "1,5" as 1, and leading spaces
  // are refused too.
  for (const char* damaged : {"12abc", "1,5", "  3", "coins"}) {
    store->SetString("bad", damaged);
    EXPECT_EQ(UtilityHelper::GetDouble(*store, "bad", 7.25), 7.25) << damaged;
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"bad\""));
  EXPECT_EQ(UtilityHelper::StringToDouble(""), 0.0);
  EXPECT_EQ(UtilityHelper::StringToDouble("oops"), 0.0);
}

TEST(ValueEncodings, BooleansAreOneOrZeroAndTrueOnlyForOne) {
  auto store = engine::MakeMemoryPreferenceStore();
  UtilityHelper::SetBool(*store, "b", true);
  // The default of -1 is neither encoding, so a write that never happened would show up here.
  EXPECT_EQ(store->GetInt("b", -1), 1);
  UtilityHelper::SetBool(*store, "b", false);
  EXPECT_EQ(store->GetInt("b", -1), 0);

  const struct {
    int stored;
    bool expected;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  // The default passed is true, so the false results for 2 and -1 prove that a key which is
  // present never falls back to it.
  for (const auto& c : cases) {
    store->SetInt("b", c.stored);
    EXPECT_EQ(UtilityHelper::GetBool(*store, "b", true), c.expected) << c.stored;
  }
  EXPECT_TRUE(UtilityHelper::GetBool(*store, "absent", true));
  EXPECT_FALSE(UtilityHelper::GetBool(*store, "absent", false));
}

TEST(UtilityHelperNumbers, RoundNumber) {
  // Precise picks the nearest multiple, with the positive half going down: 35 gives 30 and 37
  // gives 40. Otherwise the result is the next multiple strictly above, so 30 gives 40 and 0 gives
  // 10. The limits cover overflow: the multiple above the int32 maximum does not fit, nor does the
  // minimum divided by -1, and both return the input.
  const struct {
    int n, divider;
    bool precise;
    int expected;
  } cases[] = {
      {33, 10, true, 30},  {35, 10, true, 30},  {37, 10, true, 40}, {30, 10, true, 30},
      {30, 10, false, 40}, {31, 10, false, 40}, {0, 10, false, 10}, {-33, 10, true, -30},
      {std::numeric_limits<int32_t>::max(), 10, false, std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<int32_t>::min(), -1, true, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UtilityHelper::RoundNumber(c.n, c.divider, c.precise), c.expected)
        << c.n << " / " << c.divider << (c.precise ? " precise" : "");
  engine::LogCapture log;
  EXPECT_EQ(UtilityHelper::RoundNumber(42, 0, true), 42);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "divider 0"));
}

TEST(UtilityHelperNumbers, ClampAngle) {
  // At most one full turn is added or removed before clamping. -400 becomes -40 and 400 becomes
  // 40, but -800 only gets to -440 and so ends at the lower limit of -90. 200 is within a turn, so
  // it is clamped to 90 without wrapping.
  const struct {
    float angle, min, max, expected;
  } cases[] = {
      {45, -90, 90, 45}, {-400, -90, 90, -40}, {400, -90, 90, 40}, {-800, -90, 90, -90}, {200, -90, 90, 90},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(UtilityHelper::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

}  // namespace
}  // namespace game
