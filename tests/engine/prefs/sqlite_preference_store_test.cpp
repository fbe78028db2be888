// The SQLite store's own promises: what reaches the file and when, damaged files, and the
// fallback to memory.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

// A plain SQLite connection beside the store's, to look at the file from outside.
class RawConnection {
 public:
  // Uses a non-fatal EXPECT because gtest's ASSERT macros return from the function and can't be
  // used in a constructor. sqlite3_open creates a missing file, which lets WriteDatabase build a
  // database from nothing.
  explicit RawConnection(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &connection_), SQLITE_OK) << path;
  }
  // sqlite3_close refuses to close while a prepared statement is still open, so every statement
  // made on this connection must be finalized first, as DataVersion does.
  ~RawConnection() { sqlite3_close(connection_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // sqlite3_exec runs each statement of a semicolon-separated string in turn and stops at the
  // first error, so one call can create a table and set its version.
  void Run(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error != nullptr ? error : "");
    // SQLite allocates the message, so it must go back through sqlite3_free; after a success the
    // pointer is still null, and freeing null does nothing.
    sqlite3_free(error);
  }
  // Changes whenever another connection has committed since the last call.
  int64_t DataVersion() {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection_, "PRAGMA data_version", -1, &statement, nullptr);
    // The number only means something compared with an earlier one from this same connection, so a
    // test must keep one watcher for both readings. A query that gives no row yields -1.
    const int64_t version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return version;
  }

 private:
  sqlite3* connection_ = nullptr;
};

class SqlitePreferenceStoreTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  // Built from folder_, so folder_ must stay declared above it: members are initialised in
  // declaration order.
  const std::string path_ = folder_.File("prefs.db");
};

// ---- what reaches the file, and when ------------------------------------------------------

TEST_F(SqlitePreferenceStoreTest, WritesReachTheFileOnlyAtCommitOrFlush) {
  struct Case {
    const char* name;
    void (*persist)(PreferenceStore&);
  };
  const Case cases[] = {
      {"CommitFrame", [](PreferenceStore& store) { store.CommitFrame(); }},
      {"Flush", [](PreferenceStore& store) { EXPECT_TRUE(store.Flush()); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Both cases share path_. Without this the Flush case would start with the "pending" key that
    // the CommitFrame case saved, and the check that it is absent would fail.
    std::filesystem::remove(path_);
    auto store = OpenSqlitePreferenceStore(path_);
    store->SetInt("committed", 1);
    store->SetString("deleted later", "x");
    store->CommitFrame();

    // Three kinds of change are left pending here: a new value for a saved key, a new key, and the
    // removal of a saved key.
    store->SetInt("committed", 2);
    store->SetFloat("pending", 0.5f);
    store->DeleteKey("deleted later");
    {
      // A second store loads what is in the file: the first frame only.
      auto other = OpenSqlitePreferenceStore(path_);
      EXPECT_EQ(other->GetInt("committed"), 1);
      EXPECT_FALSE(other->HasKey("pending"));
      EXPECT_TRUE(other->HasKey("deleted later"));
    }
    // The store stays open while the file is read back below, so the commit made on closing can't
    // be what saved the changes.
    test.persist(*store);
    auto other = OpenSqlitePreferenceStore(path_);
    EXPECT_EQ(other->GetInt("committed"), 2);
    EXPECT_EQ(other->GetFloat("pending"), 0.5f);
    EXPECT_FALSE(other->HasKey("deleted later"));
  }
}

TEST_F(SqlitePreferenceStoreTest, FramesWithoutRealChangesWriteNothing) {
  auto store = OpenSqlitePreferenceStore(path_);
  store->SetInt("coins", 10);
  store->SetFloat("volume", 0.75f);
  store->SetString("name", "Isle");
  store->CommitFrame();

  // Opened after the first commit, so the starting reading already includes it and any later
  // difference comes from the frames below.
  RawConnection watcher(path_);
  const int64_t before = watcher.DataVersion();
  for (int frame = 0; frame < 5; ++frame) {
    // The game writes its state every frame; equal values are not changes.
    store->SetInt("coins", 10);
    store->SetFloat("volume", 0.75f);
    store->SetString("name", "Isle");
    // Deleting a key that isn't there must not count as a change either.
    store->DeleteKey("never stored");
    store->CommitFrame();
  }
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(watcher.DataVersion(), before) << "an unchanged frame started a transaction";

  store->SetFloat("volume", -0.0f);  // not equal to 0.75, and not equal to 0.0 either
  store->CommitFrame();
  // A real change does move the number, which shows that the equality above held because nothing
  // was committed and not because the watcher is blind.
  EXPECT_NE(watcher.DataVersion(), before);
}

TEST_F(SqlitePreferenceStoreTest, ClosingTheStoreCommitsPendingWrites) {
  {
    auto store = OpenSqlitePreferenceStore(path_);
    store->SetInt("level", 4);
    // Wipes "level" while it is still pending, so the closing commit must not bring it back; the
    // string set after the wipe has to survive it.
    store->DeleteAll();
    store->SetString("after wipe", "kept");
  }
  auto reopened = OpenSqlitePreferenceStore(path_);
  EXPECT_FALSE(reopened->HasKey("level"));
  EXPECT_EQ(reopened->GetString("after wipe"), "kept");
}

TEST_F(SqlitePreferenceStoreTest, ACommittedDeleteAllLeavesLaterFramesAlone) {
  auto store = OpenSqlitePreferenceStore(path_);
  store->SetInt("before the wipe", 1);
  store->CommitFrame();
  // The wipe and the write that follows it land in one commit, so the file has to be cleared
  // before the new value goes in. Once committed, the wipe must be forgotten: if it ran again with
  // the "next frame" commit, "wipe frame" would be gone.
  store->DeleteAll();
  store->SetInt("wipe frame", 2);
  store->CommitFrame();
  store->SetInt("next frame", 3);
  store->CommitFrame();
  store->SetInt("frame after", 4);
  store->CommitFrame();

  auto reopened = OpenSqlitePreferenceStore(path_);
  EXPECT_FALSE(reopened->HasKey("before the wipe"));
  EXPECT_EQ(reopened->GetInt("wipe frame"), 2);
  EXPECT_EQ(reopened->GetInt("next frame"), 3) << "the wipe ran again in a later frame";
  EXPECT_EQ(reopened->GetInt("frame after"), 4);
}

TEST_F(SqlitePreferenceStoreTest, AFailedCommitKeepsTheChangesAndRetries) {
  auto store = OpenSqlitePreferenceStore(path_);
  store->SetInt("coins", 1);
  store->CommitFrame();
  store->SetInt("coins", 2);
  // The file still holds coins = 1. Pending now are a wipe that also covers the unsaved 2, and
  // then gems = 3, so a successful retry must leave gems alone in the file.
  store->DeleteAll();
  store->SetInt("gems", 3);

  LogCapture log;
  {
    // Another connection holds the write lock, so the store's transaction can't start.
    RawConnection blocker(path_);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // block nobody.
    blocker.Run("BEGIN IMMEDIATE");
    store->CommitFrame();
    // A second failing frame, and then a failing Flush, give the store the chance to repeat its
    // message; the count below must still be 1.
    store->CommitFrame();
    EXPECT_FALSE(store->Flush());
    EXPECT_FALSE(store->IsSaving());
    blocker.Run("ROLLBACK");
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, path_));
  EXPECT_EQ(log.Count("not being saved"), 1u) << "a failing save should be logged once";
  EXPECT_EQ(store->GetInt("gems"), 3) << "reads still see the unsaved values";

  // The retries are paced; within a few seconds' frames one of them lands.
  for (int frame = 0; frame < 600 && !store->IsSaving(); ++frame) store->CommitFrame();
  EXPECT_TRUE(store->IsSaving());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "works again"));
  auto other = OpenSqlitePreferenceStore(path_);
  EXPECT_FALSE(other->HasKey("coins"));
  EXPECT_EQ(other->GetInt("gems"), 3);
}

TEST_F(SqlitePreferenceStoreTest, MissingFoldersAreCreated) {
  // Two folder levels are missing, and one has a space in its name.
  const std::string nested = folder_.File("saves/slot one/prefs.db");
  {
    auto store = OpenSqlitePreferenceStore(nested);
    store->SetInt("x", 1);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(nested));
  EXPECT_EQ(OpenSqlitePreferenceStore(nested)->GetInt("x"), 1);
}

// ---- damaged files ------------------------------------------------------------------------

// A real preferences file with enough keys to span many pages.
void WriteBigStore(const std::string& path) {
  auto store = OpenSqlitePreferenceStore(path);
  // Gives about 80,000 bytes of values, each a run of one letter: key 27 holds 200 times 'b'. The
  // store closes on return, so the file is complete before a caller cuts it.
  for (int i = 0; i < 400; ++i) store->SetString("key " + std::to_string(i), std::string(200, 'a' + i % 26));
}

void WriteDatabase(const std::string& path, const std::string& sql) {
  // The temporary connection lives until the end of this statement, so the file is closed again
  // before the store under test opens it.
  RawConnection(path).Run(sql);
}

TEST_F(SqlitePreferenceStoreTest, ADamagedFileIsMovedAsideAndAFreshOneStarts) {
  struct Case {
    const char* name;
    // Called with a path in an empty folder; it has to leave a file there that the store must
    // refuse.
    void (*make)(const std::string& path);
    const char* reason;     // a fragment of the logged reason
    int earlierCopies = 0;  // "<file>.damaged-<n>" files already there from older accidents
    bool staleLog = false;  // a leftover "-wal" beside the file must move with it
  };
  // Cases that leave out the last two fields get their defaults: no earlier copies and no stale
  // log.
  const Case cases[] = {
      {"not a database",
       [](const std::string& path) { WriteBytes(path, std::string(3000, 'z') + "not sqlite\n"); },
       "not a database", 2, true},
      {"another program's tables",
       [](const std::string& path) { WriteDatabase(path, "CREATE TABLE scores (name TEXT, points INT)"); },
       "not a preferences table"},
      {"a newer format",
       [](const std::string& path) {
         // The table is there, but the version is 2, so the number alone has to be enough for a
         // refusal.
         WriteDatabase(path,
                       "CREATE TABLE preferences (key BLOB PRIMARY KEY, type INTEGER, value) WITHOUT "
                       "ROWID; PRAGMA user_version=2");
       },
       "newer"},
      {"our format number without our columns",
       [](const std::string& path) {
         // The reverse case: version 1 is accepted, so only a look at the columns can find the
         // problem.
         WriteDatabase(path, "CREATE TABLE preferences (name TEXT); PRAGMA user_version=1");
       },
       "layout is wrong"},
      {"cut short",
       [](const std::string& path) {
         WriteBigStore(path);
         // The first half keeps SQLite's file header, so the file still looks like a database at
         // its start and the damage lies in the pages that are gone.
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
       },
       ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempFolder folder;
    const std::string path = folder.File("prefs.db");
    test.make(path);
    for (int copy = 1; copy <= test.earlierCopies; ++copy) {
      WriteBytes(path + ".damaged-" + std::to_string(copy), "older copy " + std::to_string(copy));
    }
    if (test.staleLog) WriteBytes(path + "-wal", "stale log");
    // Read before the store opens, because afterwards a fresh file stands at this path.
    const std::string damagedBytes = ReadBytes(path);
    // The next free number is expected: with copies 1 and 2 already there, the file must become
    // ".damaged-3" and the older two stay as they were.
    const std::string aside = path + ".damaged-" + std::to_string(test.earlierCopies + 1);

    LogCapture log;
    auto store = OpenSqlitePreferenceStore(path);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    EXPECT_TRUE(log.Contains(LogLevel::Error, aside));
    EXPECT_TRUE(log.Contains(LogLevel::Error, test.reason));
    EXPECT_EQ(ReadBytes(aside), damagedBytes) << "the damaged file must be kept as it was";
    for (int copy = 1; copy <= test.earlierCopies; ++copy) {
      EXPECT_EQ(ReadBytes(path + ".damaged-" + std::to_string(copy)), "older copy " + std::to_string(copy));
    }
    if (test.staleLog) {
      EXPECT_EQ(ReadBytes(aside + "-wal"), "stale log");
    }

    // The fresh file works and persists, and opens cleanly next time.
    EXPECT_FALSE(store->HasKey("key 0"));
    store->SetInt("after repair", 7);
    store.reset();
    // Drops the errors logged for the damaged file, so the last check covers only the second
    // opening.
    log.Clear();
    EXPECT_EQ(OpenSqlitePreferenceStore(path)->GetInt("after repair"), 7);
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
  }
}

TEST_F(SqlitePreferenceStoreTest, UnreadableRowsAreSkippedAndLeftInTheFile) {
  { OpenSqlitePreferenceStore(path_)->SetInt("good", 1); }
  // Raw SQL gets past the store's own setters. The three rows fail in different ways: an unknown
  // type 9, a number above the 32-bit limit of 2147483647, and text stored under the integer type.
  WriteDatabase(path_,
                "INSERT INTO preferences VALUES (CAST('unknown type' AS BLOB), 9, 1);"
                "INSERT INTO preferences VALUES (CAST('too big' AS BLOB), 1, 5000000000);"
                "INSERT INTO preferences VALUES (CAST('int as text' AS BLOB), 1, 'seven')");
  LogCapture log;
  auto store = OpenSqlitePreferenceStore(path_);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "3 entries could not be read"));
  for (const char* key : {"\"unknown type\"", "\"too big\"", "\"int as text\""}) {
    EXPECT_TRUE(log.Contains(LogLevel::Error, key)) << "the log names " << key;
  }
  EXPECT_EQ(store->GetInt("good"), 1);
  EXPECT_FALSE(store->HasKey("too big"));
  EXPECT_FALSE(std::filesystem::exists(path_ + ".damaged-1")) << "a bad row is not a damaged file";
}

TEST_F(SqlitePreferenceStoreTest, ManyUnreadableRowsAreNamedUpToTenAndCounted) {
  { OpenSqlitePreferenceStore(path_)->SetInt("good", 1); }
  std::string rows;
  // Keys "bad 0" to "bad 24" make 25 rows; with ten of them named, the log must speak of 15 more.
  for (int i = 0; i < 25; ++i) rows += "INSERT INTO preferences VALUES (CAST('bad " + std::to_string(i) + "' AS BLOB), 9, 1);";
  WriteDatabase(path_, rows);
  LogCapture log;
  OpenSqlitePreferenceStore(path_);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "25 entries could not be read"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "and 15 more"));
  size_t named = 0;
  for (const LogCapture::Line& line : log.Lines()) {
    // Counts each quoted key and not each line, since one log line can name several; searching on
    // from at + 1 steps past the match just found.
    for (size_t at = line.text.find("\"bad "); at != std::string::npos; at = line.text.find("\"bad ", at + 1)) ++named;
  }
  EXPECT_EQ(named, 10u);
}

// ---- when nothing can be opened -----------------------------------------------------------

TEST_F(SqlitePreferenceStoreTest, KeepsPlayingInMemoryWhenNoFileCanBeOpened) {
  WriteBytes(folder_.File("a file"), "in the way");
  std::filesystem::create_directory(folder_.File("a folder"));
  const std::string paths[] = {
      folder_.File("a file/prefs.db"),  // its folder can't be made
      folder_.File("a folder"),         // the name is taken by a folder
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    LogCapture log;
    auto store = OpenSqlitePreferenceStore(path);
    // Fatal, because the lines below dereference the store.
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not being saved"));
    EXPECT_FALSE(store->IsSaving());
    store->SetString("still", "works");
    store->CommitFrame();
    EXPECT_FALSE(store->Flush()) << "nothing reached a file";
    EXPECT_EQ(store->GetString("still"), "works");
  }
  // Neither attempt may have removed or overwritten the file standing in the way.
  EXPECT_EQ(ReadBytes(folder_.File("a file")), "in the way");
}

}  // namespace
}  // namespace engine
