// The saved format's version key and the migration of older files.
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/core/save_format.h"

namespace game {
namespace {

// Checks the list of save format changes and the migration that brings a store up to date. The
// first test walks the list from First and requires it to end exactly at Current; the second gives
// each case a fresh memory store, migrates it twice and compares the reported version, the key
// left behind, an unrelated value and the error log.
TEST(SaveFormat, TheChangesRunInOrderUpToTheCurrentVersion) {
  const auto changes = SaveFormatChanges();
  ASSERT_FALSE(changes.empty());
  int32_t version = SaveFormat::First;
  for (const SaveFormatChange& change : changes) {
    EXPECT_EQ(change.to, version + 1) << change.name << ": one step at a time, never reordered";
    EXPECT_FALSE(change.name.empty());
    version = change.to;
  }
  EXPECT_EQ(version, SaveFormat::Current);
}

struct MigrationCase {
  const char* what;
  bool hasKey;
  int32_t saved;
  int32_t found;      // what MigrateSaveFormat reports the file had
  int32_t afterward;  // the key once it ran
  const char* logged; // a fragment of the log, or empty for no error
};

// A missing key counts as format 1. A damaged -3 is reported as found but replaced by Current,
// while Current + 5 is both reported and kept.
TEST(SaveFormat, OldFilesAreStampedAndNewerOnesLeftAlone) {
  const MigrationCase cases[] = {
      {"a file from before the key", false, 0, 1, SaveFormat::Current, ""},
      {"format 1 stamped", true, 1, 1, SaveFormat::Current, ""},
      {"the current format", true, SaveFormat::Current, SaveFormat::Current, SaveFormat::Current, ""},
      {"a damaged key", true, -3, -3, SaveFormat::Current, "\"save.format\""},
      {"a newer build's file", true, SaveFormat::Current + 5, SaveFormat::Current + 5, SaveFormat::Current + 5,
       "newer"},
  };
  for (const MigrationCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto store = engine::MakeMemoryPreferenceStore();
    store->SetString("player_coins", "12.5");
    if (c.hasKey) store->SetInt(SaveFormat::Key, c.saved);
    engine::LogCapture log;
    EXPECT_EQ(MigrateSaveFormat(*store), c.found);
    EXPECT_EQ(store->GetInt(SaveFormat::Key, 0), c.afterward);
    EXPECT_EQ(store->GetString("player_coins"), "12.5") << "what the player earned stays";
    if (*c.logged)
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    else
      EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
    // The second run reports what the first one left, so a file that had no key now yields Current
    // instead of 1.
    EXPECT_EQ(MigrateSaveFormat(*store), c.afterward) << "a second run changes nothing";
  }
}

}  // namespace
}  // namespace game
