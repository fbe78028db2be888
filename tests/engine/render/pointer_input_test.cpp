// Raw mouse and touch input -> pointer events, and the frame cap's schedule.
#include <gtest/gtest.h>

#include "engine/platform/input_translator.h"
#include "engine/platform/window.h"

namespace engine {
namespace {

using Kind = PointerEvent::Kind;

class PointerTranslatorTest : public ::testing::Test {
 protected:
  // The events since the last call.
  std::vector<PointerEvent> Take() {
    std::vector<PointerEvent> events = input.Events();
    input.Clear();
    return events;
  }

  PointerTranslator translator;
  PointerInput input;
};

TEST_F(PointerTranslatorTest, MouseIsPointerZero) {
  translator.MouseMove({5, 6}, input);
  translator.MouseButton(true, {10, 20}, input);
  translator.MouseButton(true, {10, 20}, input);  // a repeated press is not a second press
  translator.MouseMove({30, 40}, input);
  translator.MouseButton(false, {31, 41}, input);
  translator.MouseButton(false, {31, 41}, input);
  const auto events = Take();
  ASSERT_EQ(events.size(), 4u);
  const Kind kinds[] = {Kind::Move, Kind::Down, Kind::Move, Kind::Up};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]) << i;
    EXPECT_EQ(events[i].id, kMousePointerId) << i;
  }
  EXPECT_EQ(events[1].position, glm::vec2(10, 20));
  EXPECT_EQ(events[3].position, glm::vec2(31, 41));
}

TEST_F(PointerTranslatorTest, FingersTakeTheLowestFreeId) {
  translator.FingerDown(900, {1, 1}, input);
  translator.FingerDown(901, {2, 2}, input);
  translator.FingerUp(900, {1, 1}, input);
  translator.FingerDown(902, {3, 3}, input);  // reuses id 1
  translator.FingerMove(777, {9, 9}, input);  // never touched down: ignored
  const auto events = Take();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].id, 1);
  EXPECT_EQ(events[1].id, 2);
  EXPECT_EQ(events[2].kind, Kind::Up);
  EXPECT_EQ(events[2].id, 1);
  EXPECT_EQ(events[3].id, 1);
  EXPECT_EQ(events[3].position, glm::vec2(3, 3));
}

TEST_F(PointerTranslatorTest, TwoFingersPinch) {
  translator.FingerDown(1, {100, 500}, input);
  translator.FingerDown(2, {200, 500}, input);
  Take();
  translator.FingerMove(2, {210, 500}, input);  // distance 100 -> 110: spread by 10%
  auto events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Move);
  EXPECT_EQ(events[1].kind, Kind::Wheel);
  EXPECT_TRUE(events[1].pinch);
  EXPECT_EQ(events[1].id, kPinchId);
  EXPECT_NEAR(events[1].wheelDelta, 0.1f * kPinchWheelScale, 1e-4f);
  EXPECT_EQ(events[1].position, glm::vec2(155, 500));

  translator.FingerMove(1, {155, 500}, input);  // 110 -> 55: pinched in by half
  events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NEAR(events[1].wheelDelta, -0.5f * kPinchWheelScale, 1e-4f);

  // A third finger ends the pinch; lifting it starts a new one from the new distance.
  translator.FingerDown(3, {0, 0}, input);
  translator.FingerMove(2, {400, 500}, input);
  translator.FingerUp(3, {0, 0}, input);
  for (const PointerEvent& e : Take()) EXPECT_NE(e.kind, Kind::Wheel);
  translator.FingerMove(2, {355, 500}, input);  // 245 -> 200
  events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NEAR(events[1].wheelDelta, (200.0f / 245.0f - 1.0f) * kPinchWheelScale, 1e-4f);
}

TEST_F(PointerTranslatorTest, WheelAndCtrlWheel) {
  translator.MouseWheel({50, 60}, 1.5f, /*ctrlHeld=*/false, input);
  translator.MouseWheel({50, 60}, -1.0f, /*ctrlHeld=*/true, input);
  translator.MouseWheel({50, 60}, 0.0f, false, input);  // nothing turned
  const auto events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Wheel);
  EXPECT_FALSE(events[0].pinch);
  EXPECT_EQ(events[0].id, kMousePointerId);
  EXPECT_FLOAT_EQ(events[0].wheelDelta, 1.5f);
  EXPECT_TRUE(events[1].pinch);
  EXPECT_FLOAT_EQ(events[1].wheelDelta, -1.0f);
}

TEST_F(PointerTranslatorTest, ReleaseAllLiftsEveryPress) {
  translator.MouseButton(true, {1, 2}, input);
  translator.MouseMove({3, 4}, input);
  translator.FingerDown(5, {7, 8}, input);
  Take();
  translator.ReleaseAll(input);
  const auto events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Up);
  EXPECT_EQ(events[0].id, kMousePointerId);
  EXPECT_EQ(events[0].position, glm::vec2(3, 4));
  EXPECT_EQ(events[1].kind, Kind::Up);
  EXPECT_EQ(events[1].id, 1);
  EXPECT_FALSE(translator.MouseDown());
  EXPECT_EQ(translator.FingersDown(), 0u);
  translator.ReleaseAll(input);
  EXPECT_TRUE(input.Events().empty());
}

// ---- the frame cap ----

TEST(FrameLimiterTest, KeepsTheRhythmWithoutCatchingUpAfterAStall) {
  using std::chrono::milliseconds;
  FrameLimiter limiter(50);  // 20 ms frames
  const FrameLimiter::Clock::time_point t0{std::chrono::seconds(100)};
  EXPECT_EQ(limiter.Schedule(t0), FrameLimiter::Clock::duration::zero());  // the rhythm starts
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(5)), milliseconds(15));       // short frame waits
  // Woke at 20; this frame ran 25 ms (5 late): no wait, the next one is still due at 60.
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(45)), FrameLimiter::Clock::duration::zero());
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(50)), milliseconds(10));
  // A stall of half a second: start again from now rather than run ten frames at once.
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(600)), FrameLimiter::Clock::duration::zero());
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(601)), milliseconds(19));

  limiter.SetFramesPerSecond(0);  // no cap
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(602)), FrameLimiter::Clock::duration::zero());
  EXPECT_EQ(limiter.Schedule(t0 + milliseconds(603)), FrameLimiter::Clock::duration::zero());
}

}  // namespace
}  // namespace engine
