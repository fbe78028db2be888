// The window's frame rate: full while the player or the interface does something, the idle
// setting after ten quiet seconds, and nothing drawn while the window can't be seen. Where
// the display sets the rhythm (a browser page), the same rule picks which refreshes run.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/refresh_pacer.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween_manager.h"
#include "game/app/game_app.h"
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

// A page gets a refresh from the display and runs a frame only on the ones the rule wants:
// frames run per second of each stretch, with the rate fed back after every frame as the
// page's loop does, and whether a tap's own refresh ran its frame.
TEST(IdleFrameRate, APageRunsTheRefreshesTheRuleWants) {
  const struct {
    const char* name;
    double display;    // refreshes a second
    int idleSetting;
  } cases[] = {{"a 60 Hz phone", 60.0, 20}, {"a 144 Hz monitor", 144.0, 20}, {"a 60 Hz phone at 10", 60.0, 10},
               {"a 120 Hz phone at 30", 120.0, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game::IdleFrameRate rule;
    rule.SetIdleRate(c.idleSetting);
    engine::RefreshPacer pacer;
    const double refresh = 1.0 / c.display;
    double now = 0.0;
    double stepped = 0.0;  // the world's time: every frame steps what passed since the last
    // Runs `seconds` of refreshes, a tap on the refresh at `tapAt` (< 0: none). Frames run in
    // the last second, and whether the tap's refresh ran a frame.
    const auto play = [&](double seconds, double tapAt, bool* tapRan) {
      int lastSecond = 0;
      const int refreshes = static_cast<int>(seconds * c.display + 0.5);
      const int tapRefresh = tapAt < 0.0 ? -1 : static_cast<int>(tapAt * c.display);
      for (int i = 0; i < refreshes; ++i) {
        now += refresh;
        const bool tap = i == tapRefresh;
        const bool due = pacer.Due(refresh, tap);
        if (tap && tapRan) *tapRan = due;
        if (!due) continue;
        stepped += pacer.Elapsed();
        pacer.SetFramesPerSecond(rule.Update(now, tap, 0));
        if (i >= refreshes - static_cast<int>(c.display + 0.5)) ++lastSecond;
      }
      return lastSecond;
    };
    const int full = std::min(60, static_cast<int>(c.display + 0.5));
    EXPECT_NEAR(play(5.0, -1.0, nullptr), full, 1) << "playing";
    EXPECT_NEAR(play(10.0, -1.0, nullptr), c.idleSetting, 1) << "idle after ten quiet seconds";
    bool tapRan = false;
    EXPECT_NEAR(play(2.0, 0.5, &tapRan), full, 1) << "a tap brings the full rate back";
    EXPECT_TRUE(tapRan) << "the tap's refresh runs its frame";
    EXPECT_NEAR(stepped, now, 0.25) << "the world moves on whatever the rate";
  }
}

// A location left alone goes idle: its own slow motion (the day dial's 200 s fill, which
// runs as a tween) is no interface animation, while a window's opening is one.
TEST(IdleFrameRate, ALocationLeftAloneGoesIdle) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameAppOptions options;
  options.offline = true;
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  constexpr double kFrame = 1.0 / 60.0;
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(kFrame);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  engine::TweenManager& tweens = engine::TweenManager::Of(app.World());
  game::IdleFrameRate rule;
  int rate = 0;
  for (int frame = 0; frame < 12 * 60; ++frame) {
    app.Frame(kFrame);
    rate = rule.Update(app.World().GetClock().RealTime(), false, tweens.InterfaceCount());
  }
  EXPECT_GE(tweens.ActiveCount(), 1u) << "the dial still turns";
  EXPECT_EQ(tweens.InterfaceCount(), 0u);
  EXPECT_EQ(rate, game::IdleFrameRate::kDefaultIdleRate);
  // Any other tween (a fade, a window's card) is the interface's and brings the full rate back.
  float alpha = 1.0f;
  const engine::TweenHandle fade =
      tweens.Float(&alpha, [&alpha] { return alpha; }, [&alpha](float a) { alpha = a; }, 0.0f, 0.3f);
  EXPECT_EQ(rule.Update(app.World().GetClock().RealTime(), false, tweens.InterfaceCount()),
            game::IdleFrameRate::kDefaultFullRate);
  fade.Kill();
}

}  // namespace
