// A game killed while it copies its save: the save file opens cleanly with a whole frame, and
// every copy the list shows is a sound copy of one whole frame.
//
// The game is a forked child: each frame it sets every key to the frame number, commits, makes
// a copy (a new name each frame, so the oldest go as well) and reports the number through a
// pipe. The parent lets it run a seeded random number of frames, spins a seeded random while
// more so the kill lands anywhere (inside SQLite's copy, between the copy and its rename,
// while old copies are removed), and kills it with SIGKILL.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"
#include "game/features/saves/save_backups.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kKeys = 12;
constexpr int32_t kMaxChildFrames = 100000;  // the child stops by itself if nobody kills it
constexpr int kReportTimeoutMilliseconds = 10000;

std::string Key(int index) { return "frame key " + std::to_string(index); }

std::chrono::system_clock::time_point At(int32_t frame) {
  return std::chrono::system_clock::from_time_t(1'800'000'000) + std::chrono::minutes(frame);
}

[[noreturn]] void RunGame(const std::filesystem::path& folder, int reportFd) {
  engine::Log::SetStandardErrorEnabled(false);
  auto store = engine::OpenSqlitePreferenceStore((folder / "prefs.sqlite").string(), (folder / "backups").string());
  game::SaveBackups backups(folder / "backups");
  for (int32_t frame = 1; frame <= kMaxChildFrames; ++frame) {
    for (int i = 0; i < kKeys; ++i) store->SetInt(Key(i), frame);
    store->SetString("frame as text", std::string(200, 'x') + std::to_string(frame));
    store->CommitFrame();
    std::string error;
    if (!backups.Write(*store, At(frame), error)) _exit(4);
    if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(2);
  }
  _exit(3);
}

bool ReadReport(int fd, int32_t& frame) {
  pollfd waitFor{fd, POLLIN, 0};
  if (poll(&waitFor, 1, kReportTimeoutMilliseconds) != 1) return false;
  return read(fd, &frame, sizeof frame) == sizeof frame;
}

TEST(BackupCrash, AKilledCopyLeavesTheSaveAndTheListedCopiesSound) {
  engine::Log::SetStandardErrorEnabled(false);
  constexpr int kIterations = 6;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    std::mt19937 random(20261225u + static_cast<unsigned>(iteration));
    const int32_t killAfterFrame = std::uniform_int_distribution<int32_t>(3, 30)(random);
    const int extraSpin = std::uniform_int_distribution<int>(0, 3000000)(random);
    SCOPED_TRACE("iteration " + std::to_string(iteration) + ", kill after frame " + std::to_string(killAfterFrame) +
                 " and " + std::to_string(extraSpin) + " spins");

    test::TempFolder folder("island-backup-crash");
    ASSERT_FALSE(folder.Path().empty());
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      RunGame(folder.Path(), pipeEnds[1]);
    }
    close(pipeEnds[1]);
    int32_t lastReported = 0;
    bool reportsFlowed = true;
    while (reportsFlowed && lastReported < killAfterFrame) reportsFlowed = ReadReport(pipeEnds[0], lastReported);
    volatile int spinSink = 0;
    for (int spin = 0; spin < extraSpin; ++spin) spinSink = spinSink + 1;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    int32_t frame = 0;
    while (read(pipeEnds[0], &frame, sizeof frame) == sizeof frame) lastReported = frame;
    close(pipeEnds[0]);
    ASSERT_TRUE(reportsFlowed) << "the game stopped reporting before it was killed";

    engine::LogCapture log;
    auto store = engine::OpenSqlitePreferenceStore((folder.Path() / "prefs.sqlite").string(),
                                                   (folder.Path() / "backups").string());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << "the save did not open cleanly";
    const int32_t saved = store->GetInt(Key(0), -1);
    EXPECT_GE(saved, lastReported);
    EXPECT_LE(saved, lastReported + 1);

    const game::SaveBackups backups(folder.Path() / "backups");
    const auto copies = backups.List();
    EXPECT_GE(copies.size(), std::min<size_t>(game::SaveBackups::kKept, static_cast<size_t>(lastReported)) - 1);
    EXPECT_LE(copies.size(), game::SaveBackups::kKept + 1u) << "a kill may land before the oldest is removed";
    int32_t newer = saved + 1;
    for (const auto& copy : copies) {
      engine::PreferenceTable table;
      std::string error;
      ASSERT_TRUE(backups.Read(*store, copy, table, error)) << copy.file << ": " << error;
      const int32_t copied = table.GetInt(Key(0), -1);
      for (int i = 1; i < kKeys; ++i) EXPECT_EQ(table.GetInt(Key(i), -1), copied) << copy.file;
      EXPECT_EQ(table.GetString("frame as text", ""), std::string(200, 'x') + std::to_string(copied));
      EXPECT_LT(copied, newer) << "copies are listed newest first";
      newer = copied;
    }
  }
}

}  // namespace
