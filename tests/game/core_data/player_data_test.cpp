// The wallet: first start, guarded spending, persistence across restarts, promo codes and the
// snapshot with its bad-record handling.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "game/core/json_helper.h"
#include "game/core/json_prefs.h"
#include "game/core/player_data.h"
#include "game/core/utility_helper.h"
#include "tests/game/core_data/recording_store.h"

namespace game {
namespace {

using testing::RecordingStore;

// Build indexes run from 1 to 3 while list positions run from 0 to 2. SetCurrentLevelInfo takes
// the build index, whereas GetCoins and GetTickets take the position.
std::vector<SceneInfo> ThreeLocations() {
  std::vector<SceneInfo> items(3);
  items[0].sceneBuildIndex = 1;
  items[0].sceneName = "StoneAge";
  items[1].sceneBuildIndex = 2;
  items[1].sceneName = "RomeAge";
  items[2].sceneBuildIndex = 3;
  items[2].sceneName = "FutureAge";
  return items;
}

class WalletTest : public ::testing::Test {
 protected:
  // A fresh wallet over the same store, as after a restart of the game.
  std::unique_ptr<PlayerData> Start(int sceneNumber = 1) {
    // This wallet belongs to no world, so the start-up steps are made by hand. The store comes
    // first because the promo codes and the balances are read from it, and the location is
    // selected last, from the list already set.
    auto wallet = std::make_unique<PlayerData>();
    wallet->SetStore(&store);
    wallet->SetLocationItems(ThreeLocations());
    wallet->ReadPromoCodes();
    wallet->LoadWallet();
    wallet->SetCurrentLevelInfo(sceneNumber);
    return wallet;
  }

  // The wallets hold a plain pointer to this store. As a member of the fixture it outlives the
  // wallets made in a test body, and it carries the saved values from one to the next.
  RecordingStore store;
};

TEST_F(WalletTest, FirstStartOnAnEmptyStore) {
  auto wallet = Start();
  EXPECT_EQ(wallet->GetCurrentCoins(), 0.0);
  EXPECT_EQ(wallet->GetCurrentTickets(), 0);
  EXPECT_EQ(wallet->playerDiamonds(), 0);
  EXPECT_EQ(wallet->noAdTicketsCount(), 0);
  EXPECT_TRUE(wallet->useSimpleAd());
  EXPECT_TRUE(wallet->promoCodeIDs().empty());
  EXPECT_TRUE(store.writes.empty()) << "starting must not write";
}

TEST_F(WalletTest, LocationsKeepTheirOwnCoinsAndTicketsUnderTheirKeys) {
  auto wallet = Start(1);
  wallet->UpdateCoins(10);
  wallet->UpdateTickets(4);
  wallet->SetCurrentLevelInfo(3);
  // The scene number 3 is the build index; the ID is the position in the list, so it is 2.
  EXPECT_EQ(wallet->currentID(), 2);
  wallet->UpdateCoins(30);
  wallet->UpdateTickets(6);

  // The first location's coin key has no number, although its ticket key ends in 1. Saved games
  // depend on these exact names.
  EXPECT_EQ(store.GetString("player_coins", ""), "10");
  EXPECT_EQ(store.GetInt("tickets_count1", -1), 4);
  EXPECT_EQ(store.GetString("player_coins3", ""), "30");
  EXPECT_EQ(store.GetInt("tickets_count3", -1), 6);
  // Location 2 was not selected here, yet its key holds "0", because a full save writes all three
  // locations and not just the current one.
  EXPECT_EQ(store.GetString("player_coins2", ""), "0");

  wallet->SetCurrentLevelInfo(7);  // no such location: the selection stays
  EXPECT_EQ(wallet->currentLevelIndex(), 3);
  EXPECT_EQ(wallet->GetCurrentCoins(), 30.0);
}

TEST_F(WalletTest, RefusedSpendingLeavesWalletAndStoreUntouched) {
  auto wallet = Start();
  wallet->UpdateCoins(99.5);
  wallet->UpdateTickets(3);
  wallet->UpdateNoAdTickets(2);
  wallet->UpdateDiamonds(5);
  // Comparing the list of writes, and not only the stored values, also catches a refusal that
  // writes the old balance back.
  const std::vector<std::string> writesBefore = store.writes;

  struct Case {
    const char* name;
    void (*spend)(PlayerData&);
  };
  // Each amount is just beyond what is held, such as 4 of 3 tickets. The smallest int is there
  // because a guard that negates the change would overflow: 2147483648 does not fit in an int32_t.
  const Case cases[] = {
      {"coins", [](PlayerData& w) { w.UpdateCoins(-100); }},
      {"tickets", [](PlayerData& w) { w.UpdateTickets(-4); }},
      {"no-ad tickets", [](PlayerData& w) { w.UpdateNoAdTickets(-3); }},
      {"diamonds", [](PlayerData& w) { w.UpdateDiamonds(-6); }},
      {"smallest int", [](PlayerData& w) { w.UpdateDiamonds(std::numeric_limits<int32_t>::min()); }},
  };
  engine::LogCapture log;
  for (const Case& c : cases) {
    c.spend(*wallet);
    EXPECT_EQ(wallet->GetCurrentCoins(), 99.5) << c.name;
    EXPECT_EQ(wallet->GetCurrentTickets(), 3) << c.name;
    EXPECT_EQ(wallet->noAdTicketsCount(), 2) << c.name;
    EXPECT_EQ(wallet->playerDiamonds(), 5) << c.name;
    EXPECT_EQ(store.writes, writesBefore) << c.name;
  }
  EXPECT_TRUE(log.Lines().empty()) << "refusals are silent";

  // Spending exactly what is held is allowed and leaves exactly zero.
  wallet->UpdateCoins(-99.5);
  wallet->UpdateDiamonds(-5);
  EXPECT_EQ(wallet->GetCurrentCoins(), 0.0);
  EXPECT_EQ(wallet->playerDiamonds(), 0);
}

TEST_F(WalletTest, CoinChangesThatAreNotNumbersAreRefused) {
  auto wallet = Start();
  wallet->UpdateCoins(5);
  engine::LogCapture log;
  // NaN compares false with every number, so a check for a negative balance alone would let it
  // through and spoil the coins for good. Each of the three refusals logs one line.
  wallet->UpdateCoins(std::nan(""));
  wallet->UpdateCoins(std::numeric_limits<double>::infinity());
  wallet->UpdateCoins(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(wallet->GetCurrentCoins(), 5.0);
  EXPECT_EQ(log.Count("coin change"), 3u);

  // Growing past the largest double keeps the largest double, not infinity.
  wallet->UpdateCoins(std::numeric_limits<double>::max());
  // The first gain already rounds 5 + max to max. This second one would reach infinity, so it is
  // the one that shows the cap.
  wallet->UpdateCoins(std::numeric_limits<double>::max());
  EXPECT_EQ(wallet->GetCurrentCoins(), std::numeric_limits<double>::max());
}

TEST_F(WalletTest, EverythingSurvivesARestart) {
  {
    // The inner scope destroys the first wallet, so the second can only know what reached the
    // store.
    auto wallet = Start(2);
    wallet->UpdateCoins(1e300);
    wallet->UpdateTickets(12);
    wallet->UpdateNoAdTickets(3);
    wallet->UpdateDiamonds(40);
    wallet->SetSimpleAd(false);
    wallet->SetPromoCode("SPRING");
    wallet->SetPromoCode("ISLAND7");
  }
  auto wallet = Start(2);
  EXPECT_EQ(wallet->GetCurrentCoins(), 1e300);
  EXPECT_EQ(wallet->GetCurrentTickets(), 12);
  EXPECT_EQ(wallet->noAdTicketsCount(), 3);
  EXPECT_EQ(wallet->playerDiamonds(), 40);
  EXPECT_FALSE(wallet->useSimpleAd());
  EXPECT_EQ(wallet->promoCodeIDs(), (std::vector<std::string>{"SPRING", "ISLAND7"}));
  // All codes share one string and each is followed by a dash, the last one too. The dash is
  // therefore the separator when the list is read back.
  EXPECT_EQ(store.GetString(PlayerData::PromoCodesKey, ""), "SPRING-ISLAND7-");
}

TEST_F(WalletTest, FullSaveWritesInItsFixedOrderAndLeavesTheCommitToTheFrame) {
  auto wallet = Start();
  wallet->UpdateCoins(1);  // written at once, no flush
  EXPECT_EQ(store.writes, (std::vector<std::string>{"player_coins"}));
  // Cleared so that the next comparison holds only the writes caused by the diamond change, which
  // saves the whole wallet and not just its own key.
  store.writes.clear();
  wallet->UpdateDiamonds(1);
  EXPECT_EQ(store.writes, (std::vector<std::string>{"player_coins", "tickets_count1", "player_coins2",
                                                    "tickets_count2", "player_coins3", "tickets_count3",
                                                    "useSimpleAd", "player_diamonds", "player.noadtickets"}))
      << "no flush in the middle of a frame: the frame's end commits it with everything else";
}

TEST_F(WalletTest, NegativeSavedCountsLoadAsZeroNamingTheKey) {
  // These four keys get the smallest int and location 2 gets -1, so both ends of the negative
  // range are covered. If such a count were kept, adding 5 diamonds would still leave it far below
  // zero.
  const char* keys[] = {"tickets_count1", "tickets_count3", "player_diamonds", "player.noadtickets"};
  for (const char* key : keys) store.SetInt(key, std::numeric_limits<int32_t>::min());
  store.SetInt("tickets_count2", -1);
  engine::LogCapture log;
  auto wallet = Start();
  EXPECT_EQ(wallet->GetTickets(0), 0);
  EXPECT_EQ(wallet->GetTickets(1), 0);
  EXPECT_EQ(wallet->GetTickets(2), 0);
  EXPECT_EQ(wallet->playerDiamonds(), 0);
  EXPECT_EQ(wallet->noAdTicketsCount(), 0);
  // The quotes around the key make the match exact, so a longer key that merely contains it does
  // not count.
  for (const char* key : keys) EXPECT_TRUE(log.Contains(std::string("\"") + key + "\"")) << key;
  EXPECT_TRUE(log.Contains("\"tickets_count2\""));
  // Back at 0 the wallet works as for a new player: a gain and a spend both pass.
  wallet->UpdateDiamonds(5);
  wallet->UpdateDiamonds(-5);
  EXPECT_EQ(wallet->playerDiamonds(), 0);
}

TEST_F(WalletTest, StoredFlagOfTwoReadsAsNoTimedAds) {
  // The flag is stored as an int and only 1 means true. Treating every nonzero value as true would
  // turn this 2 into the opposite setting.
  store.SetInt("useSimpleAd", 2);
  EXPECT_FALSE(Start()->useSimpleAd());
}

TEST_F(WalletTest, DamagedSavedCoinsStartAtZeroAndAreReported) {
  // The three texts fail in different ways: "nan" can parse as a double but is no amount, "-5" is
  // a number below zero, and "lots" is no number at all.
  store.SetString("player_coins", "nan");
  store.SetString("player_coins2", "-5");
  store.SetString("player_coins3", "lots");
  engine::LogCapture log;
  auto wallet = Start();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wallet->GetCoins(i), 0.0) << i;
  // Only two lines are required to carry the wallet's name; the report on the unreadable text is
  // found by the text itself.
  EXPECT_GE(log.Count("PlayerData"), 2u);
  EXPECT_TRUE(log.Contains("lots"));
}

TEST_F(WalletTest, PromoCodesThatCannotBeReadBackAreRefused) {
  // The empty piece between the two dashes is dropped, so "A--B-" gives two codes and not three.
  store.SetString(PlayerData::PromoCodesKey, "A--B-");
  auto wallet = Start();
  EXPECT_EQ(wallet->promoCodeIDs(), (std::vector<std::string>{"A", "B"}));
  engine::LogCapture log;
  // Stored with dashes as separators, this code would come back as "SUMMER" and "SALE", and an
  // empty code would vanish on reading. Both are refused before they reach the list.
  wallet->SetPromoCode("SUMMER-SALE");
  wallet->SetPromoCode("");
  EXPECT_EQ(wallet->promoCodeIDs().size(), 2u);
  EXPECT_EQ(log.Count("promo code"), 2u);
}

TEST_F(WalletTest, LocationLookupByName) {
  auto wallet = Start();
  ASSERT_NE(wallet->GetSceneInfo("RomeAge"), nullptr);
  EXPECT_EQ(wallet->GetSceneInfo("RomeAge")->sceneBuildIndex, 2);
  // An unknown name gives null and no default location, so callers must check the pointer.
  EXPECT_EQ(wallet->GetSceneInfo("Atlantis"), nullptr);
}

TEST_F(WalletTest, MoreThanThreeLocationsAreCutToTheWalletSlots) {
  auto items = ThreeLocations();
  items.push_back(items[0]);
  engine::LogCapture log;
  // No store is set here: the list is cut to three as it is handed over, before any loading.
  PlayerData wallet;
  wallet.SetLocationItems(items);
  EXPECT_EQ(wallet.LocationItems().size(), 3u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "4 locations"));
}

// ---- snapshot ------------------------------------------------------------------------------

TEST_F(WalletTest, SnapshotOnlyOnceInitialised) {
  auto wallet = Start();
  EXPECT_EQ(wallet->SaveCloudData(), "");
  // Loading the balances is not enough to allow a snapshot. LoadCloudData sets isInitialized, with
  // false here and with true in the next test, and until then SaveCloudData returns an empty text.
  wallet->LoadCloudData(false);
  EXPECT_TRUE(wallet->isInitialized);
  EXPECT_NE(wallet->SaveCloudData(), "");
}

TEST_F(WalletTest, SnapshotFormat) {
  auto wallet = Start(2);
  wallet->UpdateCoins(0.1);
  wallet->UpdateTickets(7);
  wallet->UpdateDiamonds(9);
  wallet->LoadCloudData(true);
  std::string sunk;
  wallet->SetSnapshotSink([&](const std::string& s) { sunk = s; });
  const std::string snapshot = wallet->SaveCloudData();
  // Nine records, all with text values, under the same keys as in the store. The order of the last
  // three differs from a full save: no-ad tickets, diamonds, then the flag. Promo codes are not
  // part of the snapshot.
  EXPECT_EQ(snapshot,
            R"({"Items":[{"key":"player_coins","value":"0"},{"key":"tickets_count1","value":"0"},)"
            R"({"key":"player_coins2","value":"0.1"},{"key":"tickets_count2","value":"7"},)"
            R"({"key":"player_coins3","value":"0"},{"key":"tickets_count3","value":"0"},)"
            R"({"key":"player.noadtickets","value":"0"},{"key":"player_diamonds","value":"9"},)"
            R"({"key":"useSimpleAd","value":"1"}]})");
  // The sink receives the very text that SaveCloudData returns.
  EXPECT_EQ(sunk, snapshot);
}

TEST_F(WalletTest, SnapshotRoundTripIsExactAndPersists) {
  std::string snapshot;
  {
    auto wallet = Start(1);
    // One third has no finite decimal form, so the snapshot must carry enough digits to read back
    // the identical double; the checks below use exact equality.
    wallet->UpdateCoins(1.0 / 3.0);
    wallet->SetCurrentLevelInfo(3);
    wallet->UpdateCoins(1e300);
    wallet->UpdateTickets(5);
    wallet->UpdateNoAdTickets(2);
    wallet->UpdateDiamonds(11);
    wallet->SetSimpleAd(false);
    wallet->LoadCloudData(false);
    snapshot = wallet->SaveCloudData();
  }
  store.DeleteAll();  // a new device: nothing saved
  {
    auto wallet = Start(1);
    // Left empty so that a callback that never ran differs from one that reported false. Reading
    // it right after the call also requires the callback to run before LoadJsonData returns.
    std::optional<bool> result;
    wallet->LoadJsonData(snapshot, [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
  }
  // A third wallet, built from the store alone, proves that the load saved what it applied.
  // Checking the second one would only show its memory.
  auto wallet = Start(1);  // what was restored is in the store
  EXPECT_EQ(wallet->GetCoins(0), 1.0 / 3.0);
  EXPECT_EQ(wallet->GetCoins(2), 1e300);
  EXPECT_EQ(wallet->GetTickets(2), 5);
  EXPECT_EQ(wallet->noAdTicketsCount(), 2);
  EXPECT_EQ(wallet->playerDiamonds(), 11);
  EXPECT_FALSE(wallet->useSimpleAd());
}

TEST_F(WalletTest, SnapshotBadRecordsAreSkippedAndReported) {
  struct Case {
    const char* key;
    const char* value;
  };
  // The cases cover values that are not finite, negative, followed by other text, or too large:
  // "1e999" exceeds a double and 9999999999 exceeds an int32_t. An empty text is bad for a count,
  // although empty coins read as 0.
  const Case bad[] = {
      {"player_coins", "nan"},       {"player_coins", "inf"},         {"player_coins", "-1"},
      {"player_coins", "12 coins"},  {"player_coins", "1e999"},       {"tickets_count1", "1.5"},
      {"tickets_count1", "-2"},      {"tickets_count1", "many"},      {"player_diamonds", "-7"},
      {"player_diamonds", "9999999999"}, {"player.noadtickets", ""}, {"useSimpleAd", "yes"},
  };
  for (const Case& c : bad) {
    store.DeleteAll();
    auto wallet = Start();
    wallet->UpdateCoins(50);
    wallet->UpdateTickets(3);
    wallet->UpdateDiamonds(4);
    // One bad record between two good ones: the good ones still apply.
    const std::vector<JsonPrefs> records{{"player_coins2", "8"}, {c.key, c.value}, {"player.noadtickets", 6}};
    engine::LogCapture log;
    std::optional<bool> result;
    wallet->LoadJsonData(JsonHelper::ToJson(records), [&](bool ok) { result = ok; });
    // False means that at least one record was bad, not that nothing was applied. There is no
    // rollback: the records on both sides of the bad one take effect, and the bad one leaves its
    // old balance alone.
    EXPECT_EQ(result, false) << c.key << "=" << c.value;
    EXPECT_EQ(wallet->GetCoins(0), 50.0) << c.key << "=" << c.value;
    EXPECT_EQ(wallet->GetTickets(0), 3) << c.key << "=" << c.value;
    EXPECT_EQ(wallet->playerDiamonds(), 4) << c.key << "=" << c.value;
    EXPECT_TRUE(wallet->useSimpleAd()) << c.key << "=" << c.value;
    EXPECT_EQ(wallet->GetCoins(1), 8.0) << c.key << "=" << c.value;
    EXPECT_EQ(wallet->noAdTicketsCount(), 6) << c.key << "=" << c.value;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.key)) << c.key << "=" << c.value;
  }
}

TEST_F(WalletTest, SnapshotEdgeRecords) {
  auto wallet = Start();
  wallet->UpdateCoins(50);
  std::optional<bool> result;
  const auto load = [&](std::string_view json) {
    // Emptied before each load, so a result left from the previous text cannot pass for the new
    // one.
    result.reset();
    wallet->LoadJsonData(json, [&](bool ok) { result = ok; });
  };

  load(R"({"Items":[{"key":"player_coins","value":""},{"key":"useSimpleAd","value":"2"},)"
       R"({"key":"some.future.key","value":"x"}]})");
  EXPECT_EQ(result, true) << "empty coins read as 0, 2 is a valid (false) flag, unknown keys pass";
  EXPECT_EQ(wallet->GetCurrentCoins(), 0.0);
  EXPECT_FALSE(wallet->useSimpleAd());

  // A balance other than zero, so that an unreadable text that wiped the wallet would show in the
  // check further down.
  wallet->UpdateCoins(9);
  engine::LogCapture log;
  for (const char* notASnapshot : {"", "[]", "{\"Items\":5}", "{\"Items\":[", "not json"}) {
    load(notASnapshot);
    EXPECT_EQ(result, false) << notASnapshot;
  }
  // The unquoted 12 spoils only its own record. Coins stay at 9, the diamonds after it still
  // become 3, and the result is false.
  load(R"({"Items":[{"key":"player_coins","value":12},{"key":"player_diamonds","value":"3"}]})");
  EXPECT_EQ(result, false) << "a value that is not text is a bad record";
  EXPECT_EQ(wallet->GetCurrentCoins(), 9.0);
  EXPECT_EQ(wallet->playerDiamonds(), 3);

  wallet->LoadJsonData(R"({"Items":[]})", nullptr);  // no callback: no crash
}

TEST(WalletBytes, Utf8RoundTripAndBrokenBytes) {
  const std::string text = "Île — остров 🏝";
  EXPECT_EQ(PlayerData::BytesToString(PlayerData::StringToBytes(text)), text);
  // The broken pieces are a two-byte lead followed by "b", an overlong form, a surrogate half and
  // a code point above U+10FFFF. None of them is valid UTF-8.
  const std::vector<uint8_t> broken{'a', 0xC3, 'b', 0xE0, 0x80, 0x80, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80, 0x80};
  const std::string decoded = PlayerData::BytesToString(broken);
  EXPECT_EQ(decoded.substr(0, 1), "a");
  // These bytes are U+FFFD, the replacement character. The cut-off lead byte must not swallow the
  // "b" after it, which is why "b" is expected right behind the replacement.
  EXPECT_EQ(decoded.substr(1, 3), "\xEF\xBF\xBD");
  EXPECT_EQ(decoded.substr(4, 1), "b");
  // Checks only that the rest is made of replacement bytes and the two letters; how many
  // replacements each broken piece gives is left open.
  EXPECT_EQ(decoded.find_first_not_of("ab\xEF\xBF\xBD"), std::string::npos);
}

// ---- as a scene component ------------------------------------------------------------------

TEST(WalletComponent, PersistsAndUsesTheWorldsStore) {
  engine::World world;
  auto* store = world.SetService<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  store->SetString("player_coins2", "77");
  store->SetString(PlayerData::PromoCodesKey, "WELCOME-");

  engine::SceneObject* parent = world.CreateObject("Startup");
  // Created under a parent on purpose: the wallet has to detach its object to stay alive across
  // scenes, which the null parent below confirms.
  engine::SceneObject* object = world.CreateObject("PlayerData", parent);
  auto* wallet = object->AddComponent<PlayerData>();
  wallet->SetLocationItems(ThreeLocations());  // before start, as an authored list would be
  // The first step starts the component, which then does by itself what the fixture does by hand:
  // it takes the store from the world's services and reads codes and balances.
  world.Step(0.016);

  EXPECT_EQ(PlayerData::Instance(), wallet);
  EXPECT_TRUE(object->IsPersistent());
  EXPECT_EQ(object->Parent(), nullptr);
  EXPECT_EQ(wallet->promoCodeIDs(), (std::vector<std::string>{"WELCOME"}));
  wallet->SetCurrentLevelInfo(2);
  EXPECT_EQ(wallet->GetCurrentCoins(), 77.0);

  std::string sunk;
  wallet->SetSnapshotSink([&](const std::string& s) { sunk = s; });
  // A resume sends a snapshot to the sink, but only after LoadCloudData. The same call is made
  // twice to show both sides of that condition.
  world.NotifyResume();
  EXPECT_EQ(sunk, "") << "no snapshot before cloud data was requested";
  wallet->LoadCloudData(false);
  world.NotifyResume();
  EXPECT_NE(sunk.find("\"player_coins2\",\"value\":\"77\""), std::string::npos) << sunk;
}

TEST(WalletComponent, ASecondWalletStepsAsideAndTheFirstKeepsItsCoins) {
  engine::World world;
  world.SetService<engine::PreferenceStore>(engine::MakeMemoryPreferenceStore());
  auto* first = world.CreateObject("PlayerData")->AddComponent<PlayerData>();
  first->SetLocationItems(ThreeLocations());
  // The first wallet must have started before the copy exists, because the one already registered
  // as the instance is the one that stays.
  world.Step(0.016);
  first->UpdateCoins(500);

  // The start-up scene loaded once more brings its own wallet along.
  engine::SceneObject* copy = world.CreateObject("PlayerData");
  auto* second = copy->AddComponent<PlayerData>();
  // The copy is destroyed during the step, so the raw pointer must not be used afterwards. The
  // handle turns false instead of dangling.
  auto secondHandle = second->HandleAs<PlayerData>();
  world.Step(0.016);
  EXPECT_FALSE(secondHandle) << "the copy is destroyed";
  EXPECT_EQ(PlayerData::Instance(), first);
  EXPECT_EQ(first->GetCurrentCoins(), 500.0);
}

}  // namespace
}  // namespace game
