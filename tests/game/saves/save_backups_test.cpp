// The rolling copies: five kept, a copy cut short by a kill never harms the store or the
// older copies, a damaged save file at start falls back to the newest sound copy, and the
// game makes a copy after ten minutes of play. A store with no folder (the browser's) keeps
// its copies itself, under the same rules.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"
#include "engine/scene/scene_manager.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/features/locations/location_item.h"
#include "game/features/locations/locations_controller.h"
#include "game/features/saves/save_backups.h"
#include "tests/support/temp_folder.h"

namespace {

using std::chrono::system_clock;

// Gives the tests a fixed clock: `minute` minutes from 2027-01-15 08:00:00 UTC, negative for
// before. At(60) is 09:00 and At(-60) is 07:00, so the names and times expected below can be
// written out by hand.
system_clock::time_point At(int minute) {
  return system_clock::from_time_t(1'800'000'000) + std::chrono::minutes(minute);
}

// Replaces the whole file: trunc drops the old bytes and binary keeps the new ones unchanged on
// every platform. The stream closes on return, before the next step opens the file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class Backups : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on without a folder.
  // The store is told the backup folder as well as its own file, because it looks there for a
  // sound copy when that file is damaged.
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_FALSE(folder_.Path().empty());
    store_ = engine::OpenSqlitePreferenceStore(SaveFile(), BackupFolder().string());
  }
  std::string SaveFile() const { return (folder_.Path() / "prefs.sqlite").string(); }
  std::filesystem::path BackupFolder() const { return folder_.Path() / "backups"; }
  // Sets the coins and commits them, as a frame's end would.
  void Play(int coins) {
    store_->SetInt("coins", coins);
    store_->CommitFrame();
  }

  // The order matters: members are destroyed last to first, so the store goes before the folder
  // that holds its file. backups_ is built from the folder alone and is handed a store at each
  // Write and Read, which lets a test reset and reopen store_ in between.
  test::TempFolder folder_{"island-backups"};
  std::unique_ptr<engine::PreferenceStore> store_;
  game::SaveBackups backups_{BackupFolder()};
};

TEST_F(Backups, TheNewestFiveAreKeptNewestFirst) {
  std::string error;
  // The coins equal the copy's number, so a copy can be told by its content. Seven copies, ten
  // minutes apart, must leave coins 2 to 6; 0 and 1 are dropped.
  for (int copy = 0; copy < 7; ++copy) {
    Play(copy);
    ASSERT_TRUE(backups_.Write(*store_, At(copy * 10), error)) << error;
  }
  const auto copies = backups_.List();
  ASSERT_EQ(copies.size(), 5u);
  for (size_t i = 0; i < copies.size(); ++i) {
    engine::PreferenceTable table;
    ASSERT_TRUE(backups_.Read(*store_, copies[i], table, error)) << error;
    // The default of -1 gives a missing key away, where 0 could pass for the first copy's value.
    // Index 0 must read 6 and index 4 must read 2.
    EXPECT_EQ(table.GetInt("coins", -1), 6 - static_cast<int>(i)) << copies[i].when;
  }
  EXPECT_EQ(copies.front().when, "2027-01-15 09:00");
}

TEST_F(Backups, CopiesInTheSameSecondOrWithTheClockBackKeepEachOtherAndTheirOrder) {
  std::string error;
  // File names carry whole seconds, so copies 0, 1 and 3 fall on the same one: 300 ms later is
  // still 08:00:00. Copy 2 claims to be an hour older than the copies before it. The list must
  // follow the order of writing all the same.
  const system_clock::time_point times[] = {At(0), At(0), At(-60), At(0) + std::chrono::milliseconds(300)};
  for (int copy = 0; copy < 4; ++copy) {
    Play(copy);
    ASSERT_TRUE(backups_.Write(*store_, times[copy], error)) << error;
  }
  const auto copies = backups_.List();
  ASSERT_EQ(copies.size(), 4u);
  for (size_t i = 0; i < copies.size(); ++i) {
    engine::PreferenceTable table;
    ASSERT_TRUE(backups_.Read(*store_, copies[i], table, error)) << error;
    EXPECT_EQ(table.GetInt("coins", -1), 3 - static_cast<int>(i)) << copies[i].file;
  }
}

TEST_F(Backups, ACopyOnlyHoldsWhatFramesCommitted) {
  Play(1);
  store_->SetInt("coins", 2);  // mid-frame: not committed yet
  std::string error;
  ASSERT_TRUE(backups_.Write(*store_, At(0), error)) << error;
  engine::PreferenceTable table;
  ASSERT_TRUE(backups_.Read(*store_, backups_.List().front(), table, error)) << error;
  // The live value is 2 and the committed one is 1. Finding 2 here would mean that a copy can hold
  // half of a frame's changes.
  EXPECT_EQ(table.GetInt("coins", -1), 1);
}

// A kill lands between the copy and its rename (the copy whole or cut short): the store,
// the older copy and the list are as before, and the next copy clears what was left.
TEST_F(Backups, AKilledCopyLeavesTheStoreAndOlderCopiesIntact) {
  std::string error;
  Play(10);
  ASSERT_TRUE(backups_.Write(*store_, At(0), error)) << error;
  Play(20);
  // This is the name a copy made at At(40) has before its rename. WriteBackup is called directly
  // instead of through SaveBackups::Write, so nothing renames the file and it stays as a kill
  // would leave it.
  const std::filesystem::path whole = BackupFolder() / "prefs-20270115-084000.sqlite.tmp";
  ASSERT_TRUE(store_->WriteBackup(whole.string(), error)) << error;  // the first step only
  std::string partial;
  {
    // The inner block closes the reading stream once the bytes are in memory. The second leftover
    // gets the first third of them: a file with a good start and no end.
    std::ifstream in(whole, std::ios::binary);
    partial.assign(std::istreambuf_iterator<char>(in), {});
  }
  WriteFile(BackupFolder() / "prefs-20270115-085000.sqlite.tmp", partial.substr(0, partial.size() / 3));
  store_.reset();  // the process ends here

  store_ = engine::OpenSqlitePreferenceStore(SaveFile(), BackupFolder().string());
  EXPECT_EQ(store_->GetInt("coins"), 20);
  auto copies = backups_.List();
  // Both leftovers end in .tmp and must not be listed. The one real copy still holds 10, although
  // the store itself went on to 20.
  ASSERT_EQ(copies.size(), 1u);
  engine::PreferenceTable table;
  ASSERT_TRUE(backups_.Read(*store_, copies.front(), table, error)) << error;
  EXPECT_EQ(table.GetInt("coins", -1), 10);

  ASSERT_TRUE(backups_.Write(*store_, At(60), error)) << error;
  EXPECT_EQ(backups_.List().size(), 2u);
  // The folder is searched directly because List() leaves .tmp files out and could not show that
  // they are gone.
  for (const auto& entry : std::filesystem::directory_iterator(BackupFolder()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Coins 100 and 200 have copies, while 300 is in the save file alone, so 200 is the best that can
// come back. The planted 2099 file is first by name; getting 200 shows that a copy which can't be
// read is passed over for the next one.
TEST_F(Backups, ADamagedSaveFallsBackToTheNewestSoundCopy) {
  std::string error;
  Play(100);
  ASSERT_TRUE(backups_.Write(*store_, At(0), error)) << error;
  Play(200);
  ASSERT_TRUE(backups_.Write(*store_, At(10), error)) << error;
  Play(300);
  store_.reset();
  // The newest copy is damaged too (its name sorts first): the one before it is used.
  WriteFile(BackupFolder() / "prefs-20991231-235959.sqlite", "not a database at all, and long enough to look like one");
  // The x bytes overwrite the SQLite header too, so the file no longer opens as a database. The
  // store was reset first, so no open connection still holds the old content.
  WriteFile(SaveFile(), std::string(4096, 'x'));
  // The write-ahead log and its index belong to the old file. They are removed so that 300 can't
  // return from the log. remove() returns false for a missing file instead of throwing, so either
  // may be gone already.
  std::filesystem::remove(SaveFile() + "-wal");
  std::filesystem::remove(SaveFile() + "-shm");

  store_ = engine::OpenSqlitePreferenceStore(SaveFile(), BackupFolder().string());
  EXPECT_EQ(store_->GetInt("coins"), 200);
  // Reading 200 is not enough: a store living in memory could answer that too. The recovered one
  // must accept changes and write them out.
  EXPECT_TRUE(store_->IsSaving());
  store_->SetInt("coins", 201);
  EXPECT_TRUE(store_->Flush());
  // The end of the kept file's name is not known to the test, so the folder is searched for the
  // prefix.
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    keptAside = keptAside || entry.path().filename().string().starts_with("prefs.sqlite.damaged-");
  EXPECT_TRUE(keptAside) << "the damaged file is kept";
}

// The one copy is a file of zero bytes, with no coins to give back. The store must still open,
// empty and able to save, or a player with a damaged file could not start over.
TEST_F(Backups, WithoutSoundCopiesADamagedSaveStartsEmpty) {
  store_.reset();
  std::filesystem::create_directories(BackupFolder());
  WriteFile(BackupFolder() / "prefs-20270101-000000.sqlite", "");
  WriteFile(SaveFile(), std::string(4096, 'x'));
  store_ = engine::OpenSqlitePreferenceStore(SaveFile(), BackupFolder().string());
  EXPECT_FALSE(store_->HasKey("coins"));
  EXPECT_TRUE(store_->IsSaving());
}

TEST(BackupsInPlay, TenMinutesOfPlayMakeACopy) {
  engine::Log::SetStandardErrorEnabled(false);
  test::TempFolder folder("island-backup-play");
  ASSERT_FALSE(folder.Path().empty());
  game::GameApp app({.saveDir = folder.Path(), .offline = true});
  ASSERT_TRUE(app.Start());
  // Waits at most 600 frames, ten seconds of game time, for the first location. The ASSERT after
  // the loop tells a timeout from an arrival.
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(1.0 / 60);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  game::SaveBackups* backups = game::SaveBackups::Find(app.World());
  ASSERT_NE(backups, nullptr);
  EXPECT_TRUE(backups->List().empty()) << "the first start is no travel";
  // Steps of a quarter second keep the run short: ten minutes are 600 / 0.25 = 2400 frames. The
  // first loop stops 8 frames (2 s) before the mark and the second runs 16, to 8 past it, so the
  // test does not hang on the exact frame.
  const int frames = static_cast<int>(game::SaveBackups::kEverySeconds / 0.25);
  for (int frame = 0; frame < frames - 8; ++frame) app.Frame(0.25);
  EXPECT_EQ(game::EventCounters::Of(app.World()).Get("backups"), 0);
  for (int frame = 0; frame < 16; ++frame) app.Frame(0.25);
  EXPECT_EQ(game::EventCounters::Of(app.World()).Get("backups"), 1);
  EXPECT_EQ(backups->List().size(), 1u);
}

TEST(BackupsInPlay, ATravelMakesACopyOfTheIslandLeft) {
  engine::Log::SetStandardErrorEnabled(false);
  test::TempFolder folder("island-backup-travel");
  ASSERT_FALSE(folder.Path().empty());
  game::GameApp app({.saveDir = folder.Path(), .offline = true});
  ASSERT_TRUE(app.Start());
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(1.0 / 60);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  app.Frame(1.0 / 60);
  app.Prefs().SetInt(game::LocationsController::EnteredKey(2), 1);  // been there before: open
  std::vector<game::LocationItem*> rows;  // the second island is still being built: let it in
  app.World().FindAll(rows, /*includeInactive=*/true);
  for (game::LocationItem* row : rows) row->sceneInfo.isAvailable = true;
  app.Prefs().SetString("player_coins", "31337");
  // Taps just before leaving: the statistics write them as the island goes.
  game::EventCounters::Of(app.World()).Add("taps", 7);
  // The end of this frame commits the values set above; a copy takes nothing that was not
  // committed.
  app.Frame(1.0 / 60);
  game::LocationsController* locations = game::LocationsController::Instance();
  ASSERT_NE(locations, nullptr);
  ASSERT_TRUE(locations->Travel(2));
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location2"; ++frame) app.Frame(1.0 / 60);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location2");
  app.Frame(1.0 / 60);
  game::SaveBackups* backups = game::SaveBackups::Find(app.World());
  ASSERT_NE(backups, nullptr);
  const auto copies = backups->List();
  // Leaving makes one copy, and arriving on the second island must not add another.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(game::EventCounters::Of(app.World()).Get("backups"), 1);
  engine::PreferenceTable table;
  std::string error;
  ASSERT_TRUE(backups->Read(app.Prefs(), copies.front(), table, error)) << error;
  EXPECT_EQ(table.GetInt(game::LocationsController::EnteredKey(2), 0), 1);
  // The taps were counted just before the travel, so finding 7 needs the statistics to be written
  // and committed before the copy is taken.
  EXPECT_EQ(table.GetInt("stats.taps", 0), 7) << "the island's last writes are in the copy";
}

// A store that keeps its copies inside itself, as the browser's does: what frames committed
// is copied, and each copy with its drops is one step (the fake checks none goes past five).
class CopyKeepingStore final : public engine::TablePreferenceStore {
 public:
  // The setters touch table_ alone, the live table of the base class. committed_ catches up at
  // CommitFrame or Flush, and WriteCopy takes committed_, so a value set in the middle of a frame
  // stays out of the copies.
  void SetInt(std::string_view key, int32_t value) override { table_.Set(key, value); }
  void SetFloat(std::string_view key, float value) override { table_.Set(key, value); }
  void SetString(std::string_view key, std::string_view value) override { table_.Set(key, value); }
  void DeleteKey(std::string_view key) override { table_.Erase(key); }
  void DeleteAll() override { table_.Clear(); }
  bool Flush() override {
    committed_ = table_;
    return true;
  }
  void CommitFrame() override { committed_ = table_; }

  bool KeepsCopies() const override { return true; }
  std::vector<std::string> CopyNames() const override {
    std::vector<std::string> names;
    // The map is sorted by name, so the names come out in ascending order whatever the order of
    // writing.
    for (const auto& copy : copies_) names.push_back(copy.first);
    return names;
  }
  bool WriteCopy(const std::string& name, const std::vector<std::string>& drop, std::string& error) override {
    // The refusal comes before any change, so the older copies stay as they are.
    if (refuse) {
      error = "full";
      return false;
    }
    // The work is done on `after`, and copies_ changes in the last move alone, so the new copy and
    // the drops land together. The size is checked after the drops: five copies plus the new one
    // minus one dropped is five.
    std::map<std::string, engine::PreferenceTable> after = copies_;
    after[name] = committed_;
    for (const std::string& old : drop) EXPECT_EQ(after.erase(old), 1u) << "dropped a copy that isn't there: " << old;
    EXPECT_LE(after.size(), static_cast<size_t>(game::SaveBackups::kKept));
    copies_ = std::move(after);
    return true;
  }
  // For an unknown name the error is set and `table` keeps what it held.
  bool ReadCopy(const std::string& name, engine::PreferenceTable& table, std::string& error) const override {
    const auto found = copies_.find(name);
    if (found == copies_.end()) {
      error = "missing";
      return false;
    }
    table = found->second;
    return true;
  }

  bool refuse = false;  // the storage refuses every copy (full, switched off)

 private:
  engine::PreferenceTable committed_;
  std::map<std::string, engine::PreferenceTable> copies_;
};

TEST(BackupsInTheStore, KeepTheNewestFiveInOrderAndOnlyWhatFramesCommitted) {
  CopyKeepingStore store;
  // List() takes no store, so the one that holds the copies is given here. It is declared first
  // and so outlives `backups`.
  game::SaveBackups backups("island/backups", store);
  std::string error;
  // Two in the same second and one with the clock back keep their order too.
  const system_clock::time_point times[] = {At(0), At(10), At(10), At(-60), At(30), At(40), At(50)};
  for (int copy = 0; copy < 7; ++copy) {
    store.SetInt("coins", copy);
    store.CommitFrame();
    store.SetInt("coins", 1000 + copy);  // mid-frame: not in the copy
    ASSERT_TRUE(backups.Write(store, times[copy], error)) << error;
  }
  const auto copies = backups.List();
  // Copies 2 to 6 remain and must read 6, 5, 4, 3, 2, although copy 2 shares its second with copy
  // 1 and copy 3 was written with the clock back. A value of 1000 or more would mean that the live
  // table was copied.
  ASSERT_EQ(copies.size(), 5u);
  for (size_t i = 0; i < copies.size(); ++i) {
    engine::PreferenceTable table;
    ASSERT_TRUE(backups.Read(store, copies[i], table, error)) << error;
    EXPECT_EQ(table.GetInt("coins", -1), 6 - static_cast<int>(i)) << copies[i].file;
  }
  EXPECT_EQ(copies.front().when, "2027-01-15 08:50");
  // At(50) is 08:50:00. The name has no .sqlite ending here, unlike the copies kept as files in a
  // folder.
  EXPECT_EQ(copies.front().file, "prefs-20270115-085000");
}

TEST(BackupsInTheStore, ARefusedCopyKeepsTheOlderOnes) {
  CopyKeepingStore store;
  game::SaveBackups backups("island/backups", store);
  std::string error;
  // Five copies fill the store to its limit, so the next Write has to drop one. Dropping it before
  // the new copy is accepted would leave four.
  for (int copy = 0; copy < 5; ++copy) {
    store.SetInt("coins", copy);
    store.CommitFrame();
    ASSERT_TRUE(backups.Write(store, At(copy), error)) << error;
  }
  backups.playSinceCopy = 42.0;
  store.refuse = true;
  EXPECT_FALSE(backups.Write(store, At(9), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(backups.List().size(), 5u);
  EXPECT_EQ(backups.playSinceCopy, 42.0) << "the timer is the caller's to reset on a failure";
}

}  // namespace
