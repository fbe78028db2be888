// When the save file can't be written: the player still sees their progress, nothing held in
// the store is lost, the store says it is not saving (once, in the log), the retries cost
// little, and the changes land once writing works again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/failing_file_system.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

// More than enough commits for a paced retry to come round.
constexpr int kFramesToRecover = 1000;

// Commits frames until the store saves again; the number of frames it took, or -1.
int FramesUntilSaving(PreferenceStore& store) {
  for (int frame = 1; frame <= kFramesToRecover; ++frame) {
    store.CommitFrame();
    if (store.IsSaving()) return frame;
  }
  return -1;
}

void WriteProgress(const std::string& path) {
  auto store = OpenSqlitePreferenceStore(path);
  store->SetInt("coins", 500);
  store->SetFloat("income", 2.5f);
  store->SetString("name", "Isle");
  store->SetInt("deleted while failing", 1);
}

class SaveFailure : public ::testing::Test {
 protected:
  TempFolder folder_;
  const std::string path_ = folder_.File("prefs.db");
};

// The player's view across the whole failure: what was saved shows, what changes is kept.
void PlayThroughAFailure(PreferenceStore& store, LogCapture& log) {
  EXPECT_FALSE(store.IsSaving());
  EXPECT_EQ(store.GetInt("coins"), 500) << "the saved progress must show";
  EXPECT_EQ(store.GetString("name"), "Isle");
  store.SetInt("coins", 600);
  store.SetInt("gems", 3);
  store.DeleteKey("deleted while failing");
  for (int frame = 0; frame < 200; ++frame) store.CommitFrame();
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(log.Count("not being saved"), 1u) << "said once, not once a frame";
  EXPECT_EQ(store.GetInt("coins"), 600);
}

void ExpectEverythingLanded(const std::string& path) {
  auto reopened = OpenSqlitePreferenceStore(path);
  EXPECT_TRUE(reopened->IsSaving());
  EXPECT_EQ(reopened->GetInt("coins"), 600);
  EXPECT_EQ(reopened->GetInt("gems"), 3);
  EXPECT_EQ(reopened->GetFloat("income"), 2.5f) << "a key nobody touched";
  EXPECT_EQ(reopened->GetString("name"), "Isle");
  EXPECT_FALSE(reopened->HasKey("deleted while failing"));
}

TEST_F(SaveFailure, AFolderThatCantBeWrittenShowsTheProgressAndSavesOnceItCanBe) {
  test::FailingFileSystem files;
  WriteProgress(path_);
  files.readOnly = true;
  LogCapture log;
  auto store = OpenSqlitePreferenceStore(path_);
  EXPECT_TRUE(log.Contains(LogLevel::Error, path_));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "read its 4 keys"));
  PlayThroughAFailure(*store, log);

  files.readOnly = false;
  EXPECT_GT(FramesUntilSaving(*store), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "works again"));
  store.reset();
  ExpectEverythingLanded(path_);
}

TEST_F(SaveFailure, AFolderThatCantBeWrittenAfterACrashStillShowsTheLastFrames) {
  // A killed game leaves its last frames in the write-ahead log beside the file: copy the
  // three files while the writer is still open, as a kill would leave them.
  test::FailingFileSystem files;
  const std::string crashed = folder_.File("crashed.db");
  {
    auto writer = OpenSqlitePreferenceStore(path_);
    writer->SetInt("coins", 500);
    writer->CommitFrame();
    writer->SetInt("coins", 700);
    writer->CommitFrame();
    ASSERT_TRUE(std::filesystem::exists(path_ + "-wal"));
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::copy_file(path_ + suffix, crashed + suffix);
    }
  }
  files.readOnly = true;
  auto store = OpenSqlitePreferenceStore(crashed);
  EXPECT_FALSE(store->IsSaving());
  EXPECT_EQ(store->GetInt("coins"), 700) << "the frames in the log were not read";
}

TEST_F(SaveFailure, AFullDiskKeepsTheChangesAndRetriesAboutOnceASecond) {
  test::FailingFileSystem files;  // before the store opens: its files go through it
  WriteProgress(path_);
  auto store = OpenSqlitePreferenceStore(path_);
  files.diskFull = true;
  LogCapture log;
  store->SetInt("gems", 1);
  store->CommitFrame();  // the first failing frame
  ASSERT_FALSE(store->IsSaving());
  EXPECT_TRUE(log.Contains(LogLevel::Error, path_));

  // A failing commit must not be paid every frame.
  files.writeCalls = 0;
  for (int frame = 0; frame < 30; ++frame) store->CommitFrame();
  EXPECT_EQ(files.writeCalls, 0) << "retried within half a second of the last failure";
  PlayThroughAFailure(*store, log);

  files.diskFull = false;
  const int frames = FramesUntilSaving(*store);
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 60) << "retries come about once a second at 60 frames a second";
  store.reset();
  ExpectEverythingLanded(path_);
}

TEST_F(SaveFailure, AFolderThatCantBeMadeYetSavesOnceTheWayIsClear) {
  // A file stands where the save folder should be: even root can't make the folder.
  const std::string blocker = folder_.File("saves");
  WriteBytes(blocker, "in the way");
  const std::string path = folder_.File("saves/prefs.db");
  LogCapture log;
  auto store = OpenSqlitePreferenceStore(path);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no saved progress to read"));
  EXPECT_FALSE(store->IsSaving());
  store->SetInt("coins", 600);
  for (int frame = 0; frame < 200; ++frame) store->CommitFrame();
  EXPECT_EQ(log.Count("not being saved"), 1u);
  EXPECT_EQ(ReadBytes(blocker), "in the way") << "never touched";

  std::filesystem::remove(blocker);
  EXPECT_GT(FramesUntilSaving(*store), 0);
  store.reset();
  EXPECT_EQ(OpenSqlitePreferenceStore(path)->GetInt("coins"), 600);
}

TEST_F(SaveFailure, AReadOnlyFolderMadeWithChmod) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders anyway";
  WriteProgress(path_);
  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
  LogCapture log;
  auto store = OpenSqlitePreferenceStore(path_);
  PlayThroughAFailure(*store, log);

  std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_GT(FramesUntilSaving(*store), 0);
  store.reset();
  ExpectEverythingLanded(path_);
}

}  // namespace
}  // namespace engine
