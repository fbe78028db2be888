// A key written every second (the income sample, the statistics) costs no allocation once it
// exists: the memory table updates it in place and the SQLite store reuses the node that noted
// it dirty and its prepared statements. Reading a string into a kept buffer allocates nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/prefs_test_support.h"
#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

// The texts a double is saved as: as long as a number's text gets, past the short-string room.
constexpr const char* kLongNumbers[] = {"1.2345678901234567e+300", "9.8765432109876543e+299"};
constexpr const char* kKey = "uq.statistics.income.average.location-long-key";

void WriteRound(PreferenceStore& store, int round) {
  store.SetInt("coins", round);
  store.SetFloat("speed", static_cast<float>(round) * 0.5f);
  store.SetString(kKey, kLongNumbers[round % 2]);
  store.CommitFrame();
}

TEST(SteadyWrites, UpdatingKeysThatExistAllocatesNothing) {
  TempFolder folder;
  const struct {
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>()> open;
  } stores[] = {
      {"memory", [] { return MakeMemoryPreferenceStore(); }},
      {"sqlite", [&folder] { return OpenSqlitePreferenceStore(folder.File("steady.db")); }},
  };
  for (const auto& s : stores) {
    SCOPED_TRACE(s.name);
    std::unique_ptr<PreferenceStore> store = s.open();
    ASSERT_TRUE(store);
    WriteRound(*store, 0);  // the keys and the dirty set's nodes are made here
    WriteRound(*store, 1);
    const long long before = support::AllocationCount();
    for (int round = 2; round < 120; ++round) WriteRound(*store, round);
    EXPECT_EQ(support::AllocationCount() - before, 0);
    EXPECT_EQ(store->GetInt("coins"), 119);
    EXPECT_EQ(store->GetString(kKey), kLongNumbers[1]);
  }
  // And every one of those writes reached the file.
  std::unique_ptr<PreferenceStore> reopened = OpenSqlitePreferenceStore(folder.File("steady.db"));
  EXPECT_EQ(reopened->GetInt("coins"), 119);
  EXPECT_EQ(reopened->GetFloat("speed"), 59.5f);
  EXPECT_EQ(reopened->GetString(kKey), kLongNumbers[1]);
}

TEST(SteadyWrites, ReadStringFillsAKeptBufferAndTellsAbsentAndOtherTypes) {
  std::unique_ptr<PreferenceStore> store = MakeMemoryPreferenceStore();
  store->SetString("text", kLongNumbers[0]);
  store->SetInt("number", 7);
  store->SetString("empty", "");
  std::string buffer = "left alone";
  EXPECT_FALSE(store->ReadString("absent", buffer));
  EXPECT_FALSE(store->ReadString("number", buffer));
  EXPECT_EQ(buffer, "left alone");
  EXPECT_TRUE(store->ReadString("empty", buffer));
  EXPECT_EQ(buffer, "");
  ASSERT_TRUE(store->ReadString("text", buffer));
  EXPECT_EQ(buffer, kLongNumbers[0]);
  const long long before = support::AllocationCount();
  for (int i = 0; i < 50; ++i) store->ReadString("text", buffer);
  EXPECT_EQ(support::AllocationCount() - before, 0);
}

}  // namespace
}  // namespace engine
