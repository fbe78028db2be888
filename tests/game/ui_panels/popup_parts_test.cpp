// popup_parts_test.cpp - the parts that live inside windows and popups: the count-down, the
// flip-book, the fade-in, delayed popups, the tap popup and the floating-text pool.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/ui/panels/image_fader.h"
#include "game/ui/panels/image_ui_animation.h"
#include "game/ui/panels/popup_text.h"
#include "game/ui/panels/popup_text_handler.h"
#include "game/ui/panels/second_popup_text.h"
#include "game/ui/panels/timer_ui.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/ui_panels/panel_world.h"

namespace {

using namespace std::chrono_literals;
using game::TimerUI;

// ---- TimerUI -------------------------------------------------------------------------------

TEST(TimerUITest, SpanFormats) {
  struct Case {
    std::chrono::duration<double> span;
    bool needDays;
    const char* text;
  };
  // Without days the hours field takes the whole span, so 26 h prints as 26 and 100 h widens it to
  // three digits. With days, 26 h splits as 24 + 2 into 01:02. A negative span prints as zero.
  const Case cases[] = {
      {26h, false, "26:00:00"},           // a day and two hours, in the hours field
      {26h, true, "01:02:00:00"},
      {59.9s, false, "00:00:59"},         // whole seconds, rounded down
      {100h + 1min + 1s, false, "100:01:01"},
      {3h + 25min + 7s, true, "00:03:25:07"},
      {0s, false, "00:00:00"},
      {-5s, false, "00:00:00"},
  };
  std::string out;
  // One string serves all the cases, so text left over from a longer result, such as the eleven
  // characters written before the eight of 00:00:59, would make the next case fail.
  for (const Case& c : cases) EXPECT_EQ(TimerUI::FormatSpan(out, c.span, c.needDays), c.text) << c.text;
}

// A TimerUI and the Label it writes to, on one object, in a world whose wall clock is computed
// from the frame clock. Stepping the world therefore moves UtcNow() too, and an end time given to
// Init comes nearer by the time stepped.
class TimerUITestWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto start = std::chrono::sys_days{std::chrono::year{2026} / 6 / 1};
    // Bound to the world's own clock: the lambda below outlives SetUp, so it may refer to this
    // object but must copy the local start.
    engine::Clock& clock = w.world.GetClock();
    // The wall clock follows the frame clock, as it would on a device.
    w.world.GetClock().SetWallClock([&clock, start] {
      return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                         std::chrono::duration<double>(clock.RealTime()));
    });
    ASSERT_TRUE(w.LoadText(R"({"objects": [{"id": "canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "timer", "name": "Timer", "components": [{"type": "Label", "text": "--"}, {"type": "TimerUI"}]}]}]})"));
    timer = w.Get<TimerUI>("Timer");
    label = w.Get<engine::Label>("Timer");
  }
  // Steps of a whole second keep an hour of session at 3600 frames, where 60 Hz would need
  // 216,000.
  void RunSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) w.world.Step(1.0);
  }
  test::PanelWorld w;
  TimerUI* timer = nullptr;
  engine::Label* label = nullptr;
};

TEST_F(TimerUITestWorld, CountsFromInitNotFromTheStartOfTheApplication) {
  RunSeconds(3600);  // an hour into the session
  timer->Init(w.world.GetClock().UtcNow() + 2h);
  // A step of no length lets the timer write its text without using up time, so the full two hours
  // are read. Counted from the start of the session, the text would be 01:00:00.
  w.world.Step(0.0);
  EXPECT_EQ(label->Text(), "02:00:00") << "an hour of session before Init must not be taken off";
  RunSeconds(1800);
  EXPECT_EQ(label->Text(), "01:30:00");
}

TEST_F(TimerUITestWorld, KeepsItsLastTextOnceTheEndHasPassed) {
  timer->Init(w.world.GetClock().UtcNow() + 3s);
  RunSeconds(2);
  // Two of the three seconds are gone, leaving 1. On the next step nothing is left and the label
  // keeps its text, so 00:00:00 doesn't appear.
  EXPECT_EQ(label->Text(), "00:00:01");
  RunSeconds(5);
  EXPECT_EQ(label->Text(), "00:00:01");
}

TEST_F(TimerUITestWorld, ReturnOfFocusTakesTheClockAgain) {
  timer->Init(w.world.GetClock().UtcNow() + 1h);
  // The device slept for ten minutes: the wall clock jumped, the frame clock didn't.
  const auto later = w.world.GetClock().UtcNow() + 10min;
  // The wall clock now stands fixed ten minutes ahead, while the frame clock hasn't moved. The
  // focus notice makes the timer take the new time: 60 - 10 minutes gives 00:50:00.
  w.world.GetClock().SetWallClock([later] { return later; });
  w.world.NotifyFocus(true);
  w.world.Step(0.0);
  EXPECT_EQ(label->Text(), "00:50:00");
}

// ---- ImageUIAnimation ------------------------------------------------------------------------

class FlipBookTest : public ::testing::Test {
 protected:
  // Called by the tests and not from SetUp because the flags differ between them; book and image
  // are null until it has run.
  void Load(bool loop, bool destroyOnEnd) {
    const std::string text = std::string(R"({"objects": [{"id": "canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "book", "name": "Book", "components": [{"type": "Image", "sprite": "a"},
        {"type": "ImageUIAnimation", "_spritePerFrame": 2, "_sprites": ["a", "b", "c"], "_loop": )") +
                             (loop ? "true" : "false") + R"(, "_destroyOnEnd": )" + (destroyOnEnd ? "true" : "false") +
                             "}]}]}]}";
    ASSERT_TRUE(w.LoadText(text));
    book = w.Get<game::ImageUIAnimation>("Book");
    image = w.Get<engine::Image>("Book");
    book->onEnd.Subscribe([this] { ++ends; });
  }
  test::PanelWorld w;
  game::ImageUIAnimation* book = nullptr;
  engine::Image* image = nullptr;
  int ends = 0;
};

TEST_F(FlipBookTest, NonLoopingStopsOnItsLastPictureAndEndsOnce) {
  Load(false, false);
  for (int i = 0; i < 30; ++i) w.world.Step(1.0 / 60.0);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(image->SpriteName(), "c");
  // Shown again, it plays again (restart on enable) and ends once more.
  book->Object().SetActive(false);
  EXPECT_EQ(image->SpriteName(), "a") << "disabling goes back to the first picture";
  book->Object().SetActive(true);
  for (int i = 0; i < 30; ++i) w.world.Step(1.0 / 60.0);
  EXPECT_EQ(ends, 2);
}

TEST_F(FlipBookTest, LoopingPlaysRoundAndDestroyOnEndGoesAfterTheFirstPass) {
  Load(true, false);
  std::string seen;
  for (int i = 0; i < 14; ++i) {
    w.world.Step(1.0 / 60.0);
    // A picture may stay up for more than one frame, so a name is added when it differs from the
    // last one added. The first five letters are enough to show the wrap from c back to a.
    if (seen.empty() || seen.back() != image->SpriteName()[0]) seen += image->SpriteName();
  }
  EXPECT_EQ(seen.substr(0, 5), "abcab");
  EXPECT_EQ(ends, 0);
}

TEST_F(FlipBookTest, LoopingWithDestroyOnEndIsGoneAfterOnePass) {
  Load(true, true);
  for (int i = 0; i < 8; ++i) w.world.Step(1.0 / 60.0);
  // book points at a destroyed component by now, so the check has to look the object up by name.
  EXPECT_EQ(w.world.FindObject("Book", true), nullptr);
}

// ---- ImageFader, UIPopupHandler, SecondPopupText ----------------------------------------------

TEST(ImageFaderTest, FadesInToItsAlphaWhenShownAndClearsWhenHidden) {
  test::PanelWorld w;
  ASSERT_TRUE(w.LoadText(R"({"objects": [{"id": "canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "glow", "name": "Glow", "components": [{"type": "Image"}, {"type": "ImageFader", "_alpha": 200, "_duration": 0.5}]}]}]})"));
  auto* image = w.Get<engine::Image>("Glow");
  EXPECT_LT(image->Alpha(), 0.1f);
  w.Run(0.6);
  // _alpha is on a 0 to 255 scale and the image's alpha on 0 to 1, so 200 becomes about 0.784. The
  // 0.6 s run is past the 0.5 s fade.
  EXPECT_NEAR(image->Alpha(), 200.0f / 255.0f, 1e-3f);
  image->Object().SetActive(false);
  EXPECT_FLOAT_EQ(image->Alpha(), 0.0f);
}

TEST(UIPopupHandlerTest, OpensThePopupAfterEachDelay) {
  test::PanelWorld w;
  ASSERT_TRUE(w.LoadFixture("panel_stack.json"));
  ASSERT_TRUE(w.LoadText(R"({"objects": [{"id": "opener", "name": "Opener",
    "components": [{"type": "UIPopupHandler", "_popupID": 0, "_openDelay": [1, 3]}]}]})"));
  auto* panels = game::UIPanelsController::Instance();
  w.Run(0.9);
  EXPECT_FALSE(panels->IsPopupShown(0));
  w.Run(0.2);
  EXPECT_TRUE(panels->IsPopupShown(0));
  // Closed by hand so that the second opening can be seen. Both delays count from the start: at
  // about 2.6 s the popup is still off and at 3.2 s it is on, while a 3 s delay begun at the first
  // opening would end at 4 s.
  panels->ClosePopups();
  w.Run(1.5);
  EXPECT_FALSE(panels->IsPopupShown(0));
  w.Run(0.6);
  EXPECT_TRUE(panels->IsPopupShown(0));
}

TEST(SecondPopupTextTest, StartMotionWritesThePlusAmountAndDrifts) {
  test::PanelWorld w;
  ASSERT_TRUE(w.LoadText(R"({"objects": [{"id": "canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "pop", "name": "Pop", "components": [{"type": "UiTransform"}, {"type": "SecondPopupText"}],
     "children": [{"id": "text", "name": "Text", "components": [{"type": "Label"}]}]}]}]})"));
  auto* pop = w.Get<game::SecondPopupText>("Pop");
  pop->StartMotion(1500);
  EXPECT_EQ(w.Get<engine::Label>("Text")->Text(), "+1.5K");
  EXPECT_TRUE(pop->move);
  const glm::vec3 start = pop->Object().LocalPosition();
  EXPECT_FLOAT_EQ(start.y, game::SecondPopupText::kStartHeight);
  EXPECT_LE(std::abs(pop->randomVector.x), 100.0f);
  // Replaces the random drift with a known one, in units per second: 0.5 s of (20, -40) moves the
  // text by (10, -20).
  pop->randomVector = {20.0f, -40.0f};
  w.Run(0.5);
  EXPECT_NEAR(pop->Object().LocalPosition().x, start.x + 10.0f, 0.5f);
  EXPECT_NEAR(pop->Object().LocalPosition().y, start.y - 20.0f, 0.5f);
}

// ---- the floating-text pool ------------------------------------------------------------------

class FloatingTextTest : public ::testing::Test {
 protected:
  // The eye at z = -10 looks toward positive z, so the origin is in the middle of the view. Both
  // texts begin inactive, the state they return to when their life is over.
  void SetUp() override {
    ASSERT_TRUE(w.LoadText(R"({"objects": [
      {"id": "eye", "name": "Eye", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"id": "canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "t0", "name": "Text0", "active": false, "components": [{"type": "Label"}, {"type": "PopupText"}]},
        {"id": "t1", "name": "Text1", "active": false, "components": [{"type": "Label"}, {"type": "PopupText"}]}]},
      {"id": "pool", "name": "Pool", "components": [{"type": "PopupTextHandler", "samples": ["t0", "t1"]}]}]})"));
    pool = game::PopupTextHandler::Instance();
    ASSERT_NE(pool, nullptr);
  }
  test::PanelWorld w;
  game::PopupTextHandler* pool = nullptr;
};

TEST_F(FloatingTextTest, EveryPooledTextBusyShowsNothing) {
  const glm::vec4 red{1, 0, 0, 1};
  EXPECT_TRUE(pool->AddHit({0, 0, 0}, "12", red, 40, 1.0f));
  EXPECT_TRUE(pool->AddHit({1, 0, 0}, "13", red, 40, 1.0f));
  // Both samples are taken, so the third hit is refused and the running texts stay as they are.
  // Once 1.2 s have outlasted the 1 s life, the same hit is accepted.
  EXPECT_FALSE(pool->AddHit({2, 0, 0}, "14", red, 40, 1.0f)) << "a full pool drops the hit";
  EXPECT_TRUE(w.Active("Text0"));
  EXPECT_EQ(w.Get<engine::Label>("Text1")->Text(), "13");
  w.Run(1.2);  // their life is over: back in the pool
  EXPECT_FALSE(w.Active("Text0"));
  EXPECT_TRUE(pool->AddHit({2, 0, 0}, "14", red, 40, 1.0f));
}

TEST_F(FloatingTextTest, PointBehindTheCameraShowsNothing) {
  // z = -20 is ten units behind the eye at -10. AddHit refuses such a point and leaves the samples
  // switched off.
  EXPECT_TRUE(pool->IsBehind({0, 0, -20}));
  EXPECT_FALSE(pool->AddHit({0, 0, -20}, "1", glm::vec4(1.0f), 40, 1.0f));
  EXPECT_FALSE(w.Active("Text0"));
}

TEST_F(FloatingTextTest, TextRisesOverItsPointAndFadesOut) {
  ASSERT_TRUE(pool->AddHit({0, 0, 0}, "7", {0, 1, 0, 1}, 40, 2.0f));
  w.Run(0.1);
  auto* text = w.Get<game::PopupText>("Text0");
  const float firstY = text->getTransform()->ScreenPosition().y;
  // Screen y grows downwards, so risen means a smaller y. By the checks 0.1 + 1.0 s of the 2 s
  // life have gone, which leaves an alpha of 1 - 0.55 = 0.45.
  w.Run(1.0);
  // Centred on the point (the middle of the screen) and risen since.
  EXPECT_LT(text->getTransform()->ScreenPosition().y, firstY - 50.0f);
  EXPECT_NEAR(text->getTransform()->ScreenPosition().x, 540.0f, 2.0f);
  EXPECT_NEAR(text->getText()->Color().a, 1.0f - 1.1f / 2.0f, 0.05f);
}

}  // namespace
