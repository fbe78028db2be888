// The window's frame rate: full while the player or the interface does something, the idle
// setting after ten quiet seconds, and nothing drawn while the window can't be seen.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/idle_frame_rate.h"

namespace {

struct Frame {
  double time;        // real seconds
  bool input;
  size_t animations;  // interface animations running
  int rate;           // the rate the frame asks for
};

TEST(IdleFrameRate, DropsAfterTenQuietSecondsAndComesBackAtOnce) {
  const struct {
    const char* name;
    std::vector<Frame> frames;
  } cases[] = {
      {"a fresh window starts at the full rate and drops after ten quiet seconds",
       {{100.0, false, 0, 60}, {109.9, false, 0, 60}, {110.0, false, 0, 20}, {500.0, false, 0, 20}}},
      {"input brings the full rate back on the same frame and restarts the wait",
       {{0.0, false, 0, 60}, {12.0, false, 0, 20}, {12.05, true, 0, 60}, {21.0, false, 0, 60},
        {22.05, false, 0, 20}}},
      {"a running animation keeps the full rate however long it plays",
       {{0.0, true, 0, 60}, {9.0, false, 2, 60}, {30.0, false, 1, 60}, {39.0, false, 0, 60},
        {40.0, false, 0, 20}}},
      {"an animation starting while idle (a reward flying in) brings the full rate back",
       {{0.0, false, 0, 60}, {15.0, false, 0, 20}, {15.05, false, 1, 60}, {15.5, false, 0, 60},
        {25.5, false, 0, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game::IdleFrameRate rate;
    for (const Frame& frame : c.frames) {
      EXPECT_EQ(rate.Update(frame.time, frame.input, frame.animations), frame.rate) << "at " << frame.time;
      EXPECT_EQ(rate.Idle(), frame.rate == 20) << "at " << frame.time;
    }
  }
}

TEST(IdleFrameRate, TheSettingIsKeptWithinOneAndTheFullRate) {
  const struct {
    int full, setting, idle;
  } cases[] = {{60, 20, 20}, {60, 30, 30}, {60, 0, 1}, {60, -5, 1}, {60, 120, 60}, {30, 45, 30}, {0, 45, 45}};
  for (const auto& c : cases) {
    game::IdleFrameRate rate(c.full);
    rate.SetIdleRate(c.setting);
    rate.Update(0.0, false, 0);
    EXPECT_EQ(rate.Update(10.0, false, 0), c.idle) << "full " << c.full << ", setting " << c.setting;
  }
}

TEST(IdleFrameRate, AHiddenWindowDrawsNothingAndAShownOneDrawsAgain) {
  game::IdleFrameRate rate;
  EXPECT_TRUE(rate.Draws());
  rate.SetVisible(false);
  rate.Update(0.0, false, 0);
  EXPECT_FALSE(rate.Draws());
  rate.SetVisible(true);
  EXPECT_TRUE(rate.Draws());
}

}  // namespace
