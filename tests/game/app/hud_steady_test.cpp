// Location 1 at its maximum with its HUD, left alone: once it has settled, a frame in which no
// text changes allocates nothing (coin bubbles come and go, income is sampled and saved every
// second, the statistics count). The island is grown in full, so no new islanders are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/full_location.h"
#include "engine/log/log.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "tests/support/allocation_counter.h"

namespace {

using bench::kFrame;

TEST(HudSteady, FramesWhoseTextsStayAllocateNothing) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});  // no save folder: the store lives in memory
  ASSERT_TRUE(bench::LoadFullLocation(app));
  // The logic and the layout; the draw list's buffers grow to the busiest frame seen so far
  // (a bubble and flying coins at once), which the HUD benchmark follows.
  engine::UiSystem::Get(app.World()).SetBuildsDrawList(false);
  for (int i = 0; i < 20 * 60; ++i) app.Frame(kFrame);  // settle: first offers, first bubbles

  std::vector<engine::Label*> labels;
  labels.reserve(8192);
  long long most = 0;
  int steadyFrames = 0;
  for (int i = 0; i < 30 * 60; ++i) {
    const uint64_t before = bench::TextSignature(app.World(), labels);
    const long long start = support::AllocationCount();
    app.Frame(kFrame);
    const long long used = support::AllocationCount() - start;
    if (bench::TextSignature(app.World(), labels) != before) continue;
    ++steadyFrames;
    most = std::max(most, used);
  }
  engine::Log::SetStandardErrorEnabled(true);
  EXPECT_GT(steadyFrames, 30 * 30);  // most frames change no text: the check saw them
  EXPECT_EQ(most, 0);
}

}  // namespace
