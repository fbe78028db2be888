// A writer killed at a random moment leaves a file that opens cleanly and holds exactly one
// whole frame: never a mix of two frames, never less than the last frame it finished.
//
// The writer is a forked child: every frame it sets all keys to the frame number, commits,
// and then reports the number through a pipe. The parent lets it run a seeded random number
// of frames, waits a seeded random spin more so the kill lands anywhere inside a frame, and
// kills it with SIGKILL (no destructor, no commit on the way out).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace engine {
namespace {

constexpr int kIntKeys = 18;  // plus one float and one string key: 20 keys a frame
constexpr int32_t kMaxChildFrames = 1000000;  // the child stops by itself if nobody kills it
constexpr int kReportTimeoutMilliseconds = 10000;

std::string IntKey(int index) { return "frame key " + std::to_string(index); }

// The child's whole life. Never returns: _exit skips the test framework's and the
// sanitizers' exit work, which belongs to the parent.
[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
  Log::SetStandardErrorEnabled(false);
  auto store = OpenSqlitePreferenceStore(path);
  for (int32_t frame = 1; frame <= kMaxChildFrames; ++frame) {
    for (int i = 0; i < kIntKeys; ++i) store->SetInt(IntKey(i), frame);
    store->SetFloat("frame as float", static_cast<float>(frame));
    store->SetString("frame as text", std::to_string(frame));
    store->CommitFrame();
    if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(2);
  }
  _exit(3);
}

// Reads one reported frame number; false on end of pipe, error or timeout.
bool ReadReport(int fd, int32_t& frame) {
  pollfd waitFor{fd, POLLIN, 0};
  if (poll(&waitFor, 1, kReportTimeoutMilliseconds) != 1) return false;
  return read(fd, &frame, sizeof frame) == sizeof frame;
}

TEST(PreferenceStoreCrashTest, AKilledWriterLeavesOneWholeFrame) {
  constexpr int kIterations = 5;
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    std::mt19937 random(20240611u + static_cast<unsigned>(iteration));
    const int32_t killAfterFrame = std::uniform_int_distribution<int32_t>(1, 300)(random);
    const int extraSpin = std::uniform_int_distribution<int>(0, 200000)(random);
    SCOPED_TRACE("iteration " + std::to_string(iteration) + ", kill after frame " +
                 std::to_string(killAfterFrame) + " and " + std::to_string(extraSpin) + " spins");

    TempFolder folder;
    const std::string path = folder.File("prefs.db");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::fflush(nullptr);  // or the child would print the parent's buffered output again
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      RunWriter(path, pipeEnds[1]);
    }
    close(pipeEnds[1]);

    int32_t lastReported = 0;
    bool reportsFlowed = true;
    while (reportsFlowed && lastReported < killAfterFrame) {
      reportsFlowed = ReadReport(pipeEnds[0], lastReported);
    }
    volatile int spinSink = 0;  // volatile, so the spin is not optimised away
    for (int spin = 0; spin < extraSpin; ++spin) spinSink = spinSink + 1;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Reports written before the kill landed still count.
    int32_t frame = 0;
    while (read(pipeEnds[0], &frame, sizeof frame) == sizeof frame) lastReported = frame;
    close(pipeEnds[0]);
    ASSERT_TRUE(reportsFlowed) << "the writer stopped reporting before it was killed";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    LogCapture log;
    auto store = OpenSqlitePreferenceStore(path);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "the file did not open cleanly";
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));

    const int32_t saved = store->GetInt(IntKey(0), -1);
    EXPECT_GE(saved, lastReported);
    EXPECT_LE(saved, lastReported + 1) << "a frame that was never written?";
    for (int i = 1; i < kIntKeys; ++i) EXPECT_EQ(store->GetInt(IntKey(i), -1), saved) << IntKey(i);
    EXPECT_EQ(store->GetFloat("frame as float", -1.0f), static_cast<float>(saved));
    EXPECT_EQ(store->GetString("frame as text"), std::to_string(saved));
  }
}

}  // namespace
}  // namespace engine
