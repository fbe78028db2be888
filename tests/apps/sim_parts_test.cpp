// The parts of island-sim driven in-process: press scripts (clicks and holds on a hand clock)
// and the interface dump of a small hand-built screen, and the balance plot's labels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/island-sim/balance_report.h"
#include "apps/island-sim/press_script.h"
#include "apps/island-sim/ui_dump.h"
#include "engine/platform/text_input.h"
#include "engine/ui/input_field.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::test::UiFixture;

// Each case is parsed as a script of its own, so the number of presses returned, one or none,
// tells whether that line was read. The word "hold" is a keyword only when it stands alone, and
// its duration must be a number above zero.
TEST(PressScriptLines, ClicksHoldsAndBrokenLines) {
  const struct {
    std::string line;
    bool reads;
    double time;
    double hold;
    std::string path;
  } cases[] = {
      {"2.5 Hud/Panel/Button", true, 2.5, 0.0, "Hud/Panel/Button"},
      {"  3\tclikerIcon  ", true, 3.0, 0.0, "clikerIcon"},
      {"1 hold 4 _fastUpgradeButton", true, 1.0, 4.0, "_fastUpgradeButton"},
      {"1 hold 0.25 Row2_3/_buyButton", true, 1.0, 0.25, "Row2_3/_buyButton"},
      {"0 holdings/Button", true, 0.0, 0.0, "holdings/Button"},  // a name that starts with "hold"
      {"1 hold 2", false, 0, 0, ""},                              // a hold of nothing
      {"1 hold x Button", false, 0, 0, ""},
      {"1 hold 0 Button", false, 0, 0, ""},
      {"1 hold -2 Button", false, 0, 0, ""},
      {"-1 Button", false, 0, 0, ""},
      {"soon Button", false, 0, 0, ""},
      {"4", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const std::vector<sim::ScriptedPress> presses = sim::ParsePressScript(c.line + "\n", "test.txt");
    // Stops before presses[0] is read, which would be out of range for an empty result.
    ASSERT_EQ(presses.size(), c.reads ? 1u : 0u) << c.line;
    if (!c.reads) continue;
    EXPECT_DOUBLE_EQ(presses[0].time, c.time) << c.line;
    EXPECT_DOUBLE_EQ(presses[0].hold, c.hold) << c.line;
    EXPECT_EQ(presses[0].path, c.path) << c.line;
  }
  // Presses come back in order of their start, not of the file or of their end: the hold starts at
  // 1 and ends at 10, yet it goes before the click at 5. The comment and the blank line add
  // nothing.
  const auto sorted = sim::ParsePressScript("# later first\n5 B\n\n1 hold 9 A\n", "test.txt");
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted[0].path, "A");
  EXPECT_EQ(sorted[1].path, "B");
}

// A screen with two buttons that count what reaches them. Buy counts going down, coming up and
// clicking separately, since a hold spreads these over different frames; Tap counts clicks alone.
class PressScriptRun : public UiFixture {
 protected:
  PressScriptRun() : UiFixture({1080.0f, 1920.0f}) {
    buy = MakeButton("Buy", nullptr, {100, 100, 300, 120});
    buy->onPress.Subscribe([this] { ++presses; });
    buy->onRelease.Subscribe([this] { ++releases; });
    buy->onClick.Subscribe([this] { ++clicks; });
    tap = MakeButton("Tap", nullptr, {100, 400, 300, 120});
    tap->onClick.Subscribe([this] { ++taps; });
  }
  // Runs the script on a hand clock of 10 frames a second up to `seconds`.
  void RunFor(sim::PressScript& script, double seconds) {
    // The time is the world's own clock, so a second call goes on where the first stopped:
    // RunFor(2.0) and then RunFor(2.6) adds six frames. The 1e-9 prevents an extra frame when the
    // summed tenths end just short of the target.
    while (world.GetClock().Time() + 1e-9 < seconds) {
      // The script acts before the world moves on, so a press is made at the time the clock shows
      // now, and a line at 0 is played in the first frame.
      script.Step(world);
      world.Step(0.1);
    }
  }
  engine::Button* buy = nullptr;
  engine::Button* tap = nullptr;
  int presses = 0, releases = 0, clicks = 0, taps = 0;
};

TEST_F(PressScriptRun, AHoldStaysDownItsTimeWhileOtherPressesGoOn) {
  // The hold lasts from 0.5 to 2.5, so it is still down at the first stop, 2.0, and up at the
  // second, 2.6. Both taps fall inside it.
  sim::PressScript script(sim::ParsePressScript("0.5 hold 2 Buy\n1 Tap\n1.5 Tap\n", "test.txt"));
  RunFor(script, 2.0);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 0) << "the finger came up before its time";
  EXPECT_EQ(taps, 2) << "clicks elsewhere go on during a hold";
  EXPECT_EQ(script.Holding(), 1u);
  RunFor(script, 2.6);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 1) << "a hold released over its button is a click too";
  EXPECT_EQ(script.Holding(), 0u);
  // A hold counts once, however long it lasts: one hold and two taps.
  EXPECT_EQ(script.Pressed(), 3u);
}

TEST_F(PressScriptRun, TwoHoldsAtOnceUseTwoFingersAndAMissingControlCostsOnlyItself) {
  // All three lines start in the same frame. The line with no control to press must neither take
  // up a finger nor keep the other two from starting.
  sim::PressScript script(sim::ParsePressScript("0 hold 1 Buy\n0 hold 1 Tap\n0 hold 1 Nowhere\n", "test.txt"));
  RunFor(script, 0.5);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(script.Holding(), 2u);
  // Holds take pointers 1 and 2, one each, so that letting go of one button can't release the
  // other.
  EXPECT_TRUE(ui.IsPointerCaptured(1));
  EXPECT_TRUE(ui.IsPointerCaptured(2));
  RunFor(script, 1.5);
  EXPECT_EQ(releases, 1);
  // Tap was held and not clicked by a plain line; its release over the button makes the click.
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(ui.IsPointerCaptured(1));
  EXPECT_FALSE(ui.IsPointerCaptured(2));
}

TEST(PressScriptLines, TypedLinesKeepTheirTextAndNameTheirKeys) {
  // The first word after "type" is the field and the rest of the line is the text, spaces
  // included. The second line has no text and the third not even a field, so both are dropped.
  const auto presses = sim::ParsePressScript(
      "2 type Page/EmailField ana b@example.com{Enter}\n3 type Page/Field\n4 type\n", "test.txt");
  ASSERT_EQ(presses.size(), 1u) << "a typed line needs a field and a text";
  EXPECT_TRUE(presses[0].typing);
  EXPECT_EQ(presses[0].path, "Page/EmailField");
  // Key names in braces are still plain text at this stage; TypeText turns them into keys when the
  // line is played.
  EXPECT_EQ(presses[0].text, "ana b@example.com{Enter}");

  // A name in braces becomes one key event, and the text between keys stays together as one event.
  // A doubled brace stands for the character itself, so "{{x" is typed as "{x". An unknown key or
  // an unclosed brace refuses the whole text: not even the "ok" before it is sent.
  const struct {
    const char* text;
    bool reads;
    std::vector<engine::TextEvent> events;
  } cases[] = {
      {"Bo{Backspace}{Backspace}Al{Home}{{x{End}{Enter}", true,
       {{engine::TextEvent::Text, "Bo"}, {engine::TextEvent::Backspace, ""}, {engine::TextEvent::Backspace, ""},
        {engine::TextEvent::Text, "Al"}, {engine::TextEvent::Home, ""}, {engine::TextEvent::Text, "{x"},
        {engine::TextEvent::End, ""}, {engine::TextEvent::Enter, ""}}},
      {"{Paste}{Tab}{Left}{Right}{Delete}", true,
       {{engine::TextEvent::Paste, ""}, {engine::TextEvent::Tab, ""}, {engine::TextEvent::Left, ""},
        {engine::TextEvent::Right, ""}, {engine::TextEvent::Delete, ""}}},
      {"ok{Escape}", false, {}},
      {"ok{Enter", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new keyboard for each case, so no events are carried over from the one before.
    engine::TextInput keyboard;
    // Events are taken by the owner that claimed the keyboard, so the claim comes before the
    // typing.
    const uint64_t owner = keyboard.Claim();
    EXPECT_EQ(sim::TypeText(c.text, keyboard), c.reads);
    const std::vector<engine::TextEvent> events = keyboard.Take(owner);
    // Stops here on a different count, as the loop below indexes both lists.
    ASSERT_EQ(events.size(), c.events.size());
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].key, c.events[i].key) << i;
      EXPECT_EQ(events[i].text, c.events[i].text) << i;
    }
  }
}

TEST_F(PressScriptRun, ATypedLineTapsTheFieldAndTypesIntoIt) {
  engine::SceneObject* object = Panel("Email", nullptr, {100, 700, 600, 100});
  auto* field = object->AddComponent<engine::InputField>();
  std::string submitted;
  field->onSubmit.Subscribe([&](const std::string& text) { submitted = text; });
  sim::PressScript script(
      sim::ParsePressScript("0.5 type Email ana@exampel{Left}{Backspace}{End}e.com{Enter}\n"
                            "1 type Tap never\n",
                            "test.txt"));
  RunFor(script, 1.5);
  EXPECT_EQ(field->Text(), "ana@example.com");
  EXPECT_EQ(submitted, "ana@example.com");
  EXPECT_EQ(taps, 1) << "a line whose control takes no typing still taps it, and types nothing";
}

// A screen with one example for each rule of the dump: repeated names, text with markup, a quad
// without a sprite, a picture with one, a disabled button and an inactive one.
class UiDumpScreen : public UiFixture {
 protected:
  UiDumpScreen() {
    // Two rows with the same child names: only the row's name tells their buttons apart.
    for (const char* name : {"Row0_0", "Row0_1"}) {
      engine::SceneObject* row = Box(name, nullptr, {0, 0, 1080, 200});
      engine::Button* button = MakeButton("_buyButton", row, {800, 20, 200, 160});
      engine::Label* label = Box("Label", &button->Object(), {0, 0, 200, 160})->AddComponent<engine::Label>();
      label->SetText("<b>Buy</b>");
    }
    engine::Label* coins = Box("coinsCount", nullptr, {0, 300, 400, 100})->AddComponent<engine::Label>();
    coins->SetText("<color=#FFD700>1.2K</color> coins");
    Panel("Backing", nullptr, {0, 500, 1080, 200});  // a plain quad: not listed
    // The sprite is what sets this apart from the plain quad above and gets it a line in the dump.
    Panel("Coin", nullptr, {0, 500, 100, 100})->GetComponent<engine::Image>()->SetSprite("coin");
    MakeButton("Locked", nullptr, {0, 800, 300, 100})->SetInteractable(false);
    Panel("Hidden", nullptr, {0, 900, 100, 100})->AddComponent<engine::Button>();
    // An inactive object must be left out of the dump altogether, unlike the disabled button
    // above, which is listed.
    world.FindObject("Hidden")->SetActive(false);
  }
};

TEST_F(UiDumpScreen, EveryButtonAndTextHasALineWhosePathFindsIt) {
  const auto lines = sim::UiDumpLines(world);
  std::vector<std::string> paths;
  for (const auto& line : lines) {
    ASSERT_TRUE(line["path"].is_string());
    ASSERT_TRUE(line["kind"].is_string());
    ASSERT_TRUE(line["text"].is_string());
    ASSERT_TRUE(line["visible"].is_boolean());
    ASSERT_TRUE(line["interactable"].is_boolean());
    paths.push_back(line["path"]);
    // The dump and the lookup must agree on how paths are written, as scripts press controls by
    // the paths the dump gives.
    EXPECT_NE(ui.FindUiObject(line["path"].get<std::string>()), nullptr) << line.dump();
  }
  const std::vector<std::string> expected = {"Row0_0/_buyButton", "Row0_0/_buyButton/Label", "Row0_1/_buyButton",
                                             "Row0_1/_buyButton/Label", "coinsCount", "Coin", "Locked"};
  // Compares the order too: controls come in the order they were built, a button before its own
  // label. Backing and Hidden are missing from the list on purpose.
  EXPECT_EQ(paths, expected);
  // The second row's button is found as itself, not as the first row's namesake.
  EXPECT_EQ(ui.FindUiObject("Row0_1/_buyButton"), world.FindObject("Row0_1")->Find("_buyButton"));

  const auto byPath = [&](const std::string& path) {
    for (const auto& line : lines)
      if (line["path"] == path) return line;
    // An unknown path gives a null value, whose fields are null too, so the expectations below
    // fail on it with a message instead of crashing.
    return nlohmann::ordered_json();
  };
  EXPECT_EQ(byPath("Row0_1/_buyButton")["kind"], "button");
  EXPECT_EQ(byPath("Row0_1/_buyButton")["text"], "Buy") << "a button reads as its label, markup removed";
  EXPECT_EQ(byPath("Row0_1/_buyButton")["interactable"], true);
  EXPECT_EQ(byPath("coinsCount")["kind"], "label");
  EXPECT_EQ(byPath("coinsCount")["text"], "1.2K coins");
  EXPECT_EQ(byPath("coinsCount")["interactable"], false);
  EXPECT_EQ(byPath("Coin")["kind"], "image");
  EXPECT_EQ(byPath("Coin")["sprite"], "coin");
  // Visible and interactable are separate answers: a disabled button is still seen.
  EXPECT_EQ(byPath("Locked")["interactable"], false);
  EXPECT_EQ(byPath("Locked")["visible"], true);
}

// 12 minutes in steps of 1 would need twelve intervals, so the step becomes 2 and gives six. 100
// minutes in steps of 10 make exactly ten, which is still allowed. Long spans move on to whole
// hours and days: 120 minutes are two hours and 2880 are two days.
TEST(BalancePlotAxes, MinuteTicksAreRoundAndTenAtMost) {
  const struct {
    double lastMinute, step;
  } cases[] = {{1.0, 1.0}, {3.0, 1.0}, {10.0, 1.0}, {12.0, 2.0}, {45.0, 5.0}, {100.0, 10.0},
               {240.0, 30.0}, {720.0, 120.0}, {20000.0, 2880.0}};
  for (const auto& c : cases) {
    const double step = sim::MinuteTickStep(c.lastMinute);
    EXPECT_EQ(step, c.step) << c.lastMinute;
    EXPECT_LE(c.lastMinute / step, 10.0) << c.lastMinute;
  }
}

// The plot's margins carry its labels: minutes under the bottom axis, powers of ten left of
// the income axis (in the income's blue), progress right of its axis (in the progress's
// orange) and the legend above, while the curves stay inside the axes.
TEST(BalancePlotAxes, EveryAxisIsLabelledInItsMargin) {
  sim::LocationBalance balance;
  balance.location = 1;
  // 61 samples in which income climbs evenly through five powers of ten, from 1 at minute 0 to
  // 100000 at minute 60, while progress goes from 0 to 1. This gives each axis a full range to
  // label.
  for (int minute = 0; minute <= 60; ++minute)
    balance.samples.push_back({.minute = static_cast<double>(minute), .coins = 1e3 * minute,
                               .coinsPerSecond = std::pow(10.0, minute / 12.0), .progress = minute / 60.0});
  const int width = 960, height = 540;
  const std::vector<uint8_t> rgba = sim::BalancePlot(balance, width, height);
  // Must hold before the counting below, which indexes the pixels by this width and height.
  ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
  // Pixels in a box that are clearly ink of the given kind.
  const auto count = [&](int x0, int y0, int x1, int y1, auto kind) {
    int found = 0;
    // The box includes its first row and column but not its last ones, so the picture's width and
    // height can be passed as bounds.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        found += kind(p[0], p[1], p[2]) ? 1 : 0;
      }
    return found;
  };
  // The kinds are ranges and not exact colours, so that the blended edges of thin strokes and
  // letters count too. They can overlap: a blue of (40, 90, 200) adds up to 330 and is dark as
  // well, while an orange of (240, 140, 20) adds up to 400 and just isn't.
  const auto dark = [](int r, int g, int b) { return r + g + b < 400; };
  const auto blue = [](int r, int g, int b) { return b > r + 60 && b > g + 40; };
  const auto orange = [](int r, int g, int b) { return r > b + 100 && g > b + 30 && r < 250; };
  // The boxes lie in the margins, outside the axes, so the curves can't be counted as labels. This
  // one covers the lowest 40 rows, from 500 to 539.
  EXPECT_GT(count(60, height - 40, width - 50, height, dark), 200) << "minutes along the bottom";
  EXPECT_GT(count(0, 40, 58, height - 48, blue), 100) << "coins per second at the left";
  EXPECT_GT(count(width - 48, 40, width, height - 48, orange), 50) << "progress at the right";
  EXPECT_GT(count(200, 0, width - 200, 36, dark), 100) << "the legend";
  // Counted separately because the legend's words alone could satisfy the dark count above.
  EXPECT_GT(count(200, 0, width - 200, 36, blue), 20) << "the legend's income stroke";
}

}  // namespace
