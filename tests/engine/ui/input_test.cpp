// Pointer routing and the controls: hit tests, buttons, sliders, toggles, dropdowns, scrolling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::Counter;
using test::UiFixture;

// ---- hit testing -------------------------------------------------------------------------

class HitTesting : public UiFixture {
 protected:
  // The button covers x 100 to 300 and y 100 to 200, so the point (150, 150) used throughout lies
  // inside it. Presses and clicks are counted apart, because a press may end without a click.
  HitTesting() {
    button = MakeButton("Button", nullptr, {100, 100, 200, 100});
    button->onClick.Subscribe([this] { ++clicks; });
    button->onPress.Subscribe([this] { ++presses; });
  }
  Button* button = nullptr;
  int clicks = 0;
  int presses = 0;
};

// The popup is made after the button and is therefore drawn over it. Click looks up the button but
// presses through normal hit testing, so it reports false when something else takes the press.
TEST_F(HitTesting, ABlockingOpacityGroupStopsThePressAndANonBlockingOneLetsItThrough) {
  SceneObject* popup = Panel("Popup", nullptr, {0, 0, 1080, 1920});
  OpacityGroup* group = popup->AddComponent<OpacityGroup>();
  group->SetAlpha(0.0f);  // invisible, yet in the way
  EXPECT_FALSE(ui.Click("Button"));
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(ui.IsPointerOverUi({150, 150}));

  // The popup still covers the button and is still invisible; only the blocking changes, so the
  // click that now arrives is due to that alone.
  group->SetBlocksInput(false);
  EXPECT_TRUE(ui.Click("Button"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTesting, InactiveOrNonInteractableControlsGetNothing) {
  // An inactive button is not there at all: the press reaches the panel behind it.
  SceneObject* behind = Panel("Behind", nullptr, {0, 0, 1080, 1920});
  // Made after the button, the panel would lie on top of it; index 0 moves it underneath.
  behind->SetSiblingIndex(0);
  PointerEvents* behindEvents = behind->AddComponent<PointerEvents>();
  Counter behindDowns;
  behindEvents->onDown.Subscribe([&](const PointerInfo&) { behindDowns(); });

  button->Object().SetActive(false);
  // ClickAt presses a point and needs no control to be found there, so it shows who receives the
  // press when the button is gone.
  ui.ClickAt({150, 150});
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(behindDowns.count, 1);
  EXPECT_FALSE(ui.Click("Button")) << "an inactive control can't be found to click";

  // A button that isn't interactable swallows the press: nothing behind it reacts either.
  button->Object().SetActive(true);
  button->SetInteractable(false);
  ui.ClickAt({150, 150});
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(clicks, 0);
  // Still the 1 from the press made while the button was inactive; a second one would mean the
  // press fell through.
  EXPECT_EQ(behindDowns.count, 1);

  // The same through an opacity group above it.
  button->SetInteractable(true);
  SceneObject* holder = Box("Holder", nullptr, {0, 0, 1080, 1920});
  // The holder starts at the origin just like the button's old parent, so the button keeps its
  // place and (150, 150) still hits it.
  button->Object().SetParent(holder, false);
  holder->AddComponent<OpacityGroup>()->SetInteractable(false);
  ui.ClickAt({150, 150});
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(behindDowns.count, 1);
  ui.Update();
  EXPECT_EQ(button->TargetGraphic()->Tint(), button->DisabledColor()) << "shows it can't be used";
}

// The two buttons overlap from x 150 to 300 and y 150 to 200. The same point inside that area is
// clicked each time while only the stacking changes.
TEST_F(HitTesting, TheTopMostControlWins) {
  Button* over = MakeButton("Over", nullptr, {150, 150, 200, 100});
  Counter overClicks;
  over->onClick.Subscribe([&] { overClicks(); });
  ui.ClickAt({200, 175});  // where both are: the later sibling is on top
  EXPECT_EQ(overClicks.count, 1);
  EXPECT_EQ(clicks, 0);

  // Moves the second button underneath, so the first gets its only click of this test and the
  // other count stays at 1.
  over->Object().SetAsFirstSibling();
  ui.ClickAt({200, 175});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(overClicks.count, 1);

  // A higher canvas is on top of every control of a lower one.
  SceneObject* top = world.CreateObject("Top");
  top->AddComponent<Canvas>()->SetSortOrder(1);
  // A plain panel without any control is enough to take the press away from the canvas below.
  Panel("Cover", top, {0, 0, 1080, 1920});
  // Puts the button back on top within its own canvas, so that only the higher canvas can be what
  // stops the click.
  over->Object().SetAsLastSibling();
  ui.ClickAt({200, 175});
  EXPECT_EQ(overClicks.count, 1);
}

// The hit test finds the label itself, and the press is then passed up to the button that is its
// parent. The last check makes sure the label really was the thing hit.
TEST_F(HitTesting, ALabelOnAButtonPassesThePressToTheButton) {
  SceneObject* text = Box("Text", &button->Object(), {0, 0, 200, 100});
  text->AddComponent<Label>()->SetRaycastTarget(true);
  ui.ClickAt({150, 150});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui.HitTest({150, 150}), text);
}

// ---- buttons -----------------------------------------------------------------------------

class Buttons : public HitTesting {
 protected:
  // The base constructor has already made the button and its two counters; this adds the third, so
  // a test can tell a release from a click.
  Buttons() {
    button->onRelease.Subscribe([this] { ++releases; });
  }
  int releases = 0;
};

// Press and release are sent separately so that the state in between can be read: held, captured,
// tinted and timed, with release and click still to come.
TEST_F(Buttons, PressHoldReleaseAndClick) {
  ui.PressAt({150, 150});
  EXPECT_TRUE(button->IsHeld());
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(ui.IsPointerCaptured(kMousePointerId)) << "the camera must leave this touch alone";
  EXPECT_EQ(button->TargetGraphic()->Tint(), button->PressedColor());
  world.Step(0.25);
  world.Step(0.25);
  EXPECT_NEAR(button->HeldSeconds(), 0.5, 1e-9);
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(clicks, 0) << "no click while held";

  // A different point from the press but still inside the button: a click needs the release to be
  // on the button, not on the same spot.
  ui.ReleaseAt({160, 160});
  EXPECT_FALSE(button->IsHeld());
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ui.IsPointerCaptured(kMousePointerId));
  EXPECT_EQ(button->TargetGraphic()->Tint(), button->NormalColor());
}

TEST_F(Buttons, HeldTimeCountsRealSecondsWhateverGameTimeDoes) {
  const float scales[] = {0.0f, 0.25f, 3.0f};  // paused, slowed, hurried
  for (const float scale : scales) {
    SCOPED_TRACE(scale);
    world.GetClock().SetTimeScale(scale);
    ui.PressAt({150, 150});
    for (int frame = 0; frame < 8; ++frame) world.Step(0.25);
    EXPECT_NEAR(button->HeldSeconds(), 2.0, 1e-9);
    ui.ReleaseAt({150, 150});
    // The release clears the time, so the next scale starts its count from zero.
    EXPECT_EQ(button->HeldSeconds(), 0.0);
  }
}

// The point (800, 800) lies far outside the button. Leaving it doesn't end the hold, and the
// release is still told, but without a click.
TEST_F(Buttons, ReleasingElsewhereIsNoClick) {
  ui.PressAt({150, 150});
  ui.MoveTo({800, 800});
  EXPECT_TRUE(button->IsHeld()) << "a hold lasts until the finger is lifted";
  ui.ReleaseAt({800, 800});
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 0);
}

// Both ways end the hold without a pointer release. The finger lifted afterwards must neither
// release a second time nor click.
TEST_F(Buttons, DeactivatingOrLosingFocusWhileHeldReleases) {
  ui.PressAt({150, 150});
  button->Object().SetActive(false);
  EXPECT_FALSE(button->IsHeld());
  EXPECT_EQ(releases, 1);
  ui.ReleaseAt({150, 150});
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 0);

  // Being switched off in the middle of a hold must not leave the button stuck: it can be pressed
  // again.
  button->Object().SetActive(true);
  ui.PressAt({150, 150});
  world.NotifyFocus(false);
  EXPECT_FALSE(button->IsHeld());
  EXPECT_EQ(releases, 2);
  ui.ReleaseAt({150, 150});
  EXPECT_EQ(clicks, 0);
}

// The button belongs to the pointer that pressed it first. Finger 2 is ignored on press and on
// release, although it is over the button both times, and the click comes when finger 1 lifts.
TEST_F(Buttons, ASecondFingerNeitherPressesNorClicksAHeldButton) {
  ui.PressAt({150, 150}, 1);
  ui.PressAt({160, 160}, 2);
  ui.ReleaseAt({160, 160}, 2);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(button->IsHeld());
  ui.ReleaseAt({150, 150}, 1);
  EXPECT_EQ(clicks, 1);
}

// ---- sliders -----------------------------------------------------------------------------

class Sliders : public UiFixture {
 protected:
  // The slider runs from x 100 to 500 over the values 0 to 10, so 40 units of width make one step
  // of value.
  Sliders() {
    SceneObject* object = Panel("Slider", nullptr, {100, 100, 400, 40});
    slider = object->AddComponent<Slider>();
    fill = Panel("Fill", object, {0, 0, 0, 0})->GetComponent<Image>();
    // With no size of its own the fill is shaped by its anchors alone, and those are what the
    // slider moves.
    UiTransform::Of(fill->Object()).SetSizeDelta({0, 0});
    slider->SetFillImage(fill);
    slider->SetRange(0, 10);
    // Subscribed last, so nothing from the setup above ends up in changes.
    slider->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
  }
  Slider* slider = nullptr;
  Image* fill = nullptr;
  std::vector<float> changes;
};

// The cases share one slider and build on each other, so their order matters: the NaN case expects
// 10 because the case before it left 10 there.
TEST_F(Sliders, ValuesAreClamped) {
  struct Case {
    float set;
    bool whole;
    float expected;
  };
  const Case cases[] = {
      {5.0f, false, 5.0f},   {-3.0f, false, 0.0f}, {12.0f, false, 10.0f},
      {3.6f, true, 4.0f},    {9.7f, true, 10.0f},  {std::numeric_limits<float>::quiet_NaN(), false, 10.0f},
  };
  for (const Case& c : cases) {
    // The value is already the whole number 10 when this first turns on, so switching it adds no
    // change of its own.
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.set);
    EXPECT_EQ(slider->Value(), c.expected) << "set " << c.set;
  }
  // Six cases give five changes, because NaN is refused and leaves the value alone. 3.6 is rounded
  // to 4 and 9.7 to 10.
  EXPECT_EQ(changes, (std::vector<float>{5.0f, 0.0f, 10.0f, 4.0f, 10.0f})) << "a change is told once";

  // The range is now 0 to 0, where a plain division for the normalised value would be 0 by 0.
  slider->SetMaxValue(-5.0f);  // below the minimum: raised to it
  EXPECT_EQ(slider->MaxValue(), 0.0f);
  EXPECT_EQ(slider->Value(), 0.0f);
  EXPECT_EQ(slider->NormalizedValue(), 0.0f) << "an empty range reads 0, not NaN";
}

// The value is the pointer's share of the width: (200 - 100) / 400 gives 0.25 and so 2.5, and x
// 400 gives 0.75 and so 7.5. At x 900 the share would be 2, which is held to 1.
TEST_F(Sliders, PressingAndDraggingFollowThePointerWithinTheEnds) {
  slider->SetValue(0.0f);
  ui.PressAt({200, 120});  // a quarter along
  EXPECT_NEAR(slider->Value(), 2.5f, 1e-4f);
  ui.MoveTo({400, 120});
  EXPECT_NEAR(slider->Value(), 7.5f, 1e-4f);
  ui.MoveTo({900, 120});  // far past the end
  EXPECT_EQ(slider->Value(), 10.0f);
  ui.ReleaseAt({900, 120});
  EXPECT_EQ(UiTransform::Of(fill->Object()).AnchorMax().x, 1.0f) << "the fill reaches the end";

  slider->SetInteractable(false);
  // The left end stands for 0, so a slider that still reacted would leave 10 and be noticed.
  ui.PressAt({100, 120});
  ui.ReleaseAt({100, 120});
  EXPECT_EQ(slider->Value(), 10.0f) << "a non-interactable slider doesn't move";
}

// ---- toggles and dropdowns ---------------------------------------------------------------

class Choices : public UiFixture {};

// Turning Sound on has to turn Music off, and each checkmark follows its toggle. A click on the
// toggle that is on does nothing until the group allows having none on.
TEST_F(Choices, TogglesInAGroupTurnEachOtherOffAndOneStaysOn) {
  ToggleGroup* group = Box("Group", nullptr, {0, 0, 1080, 400})->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<Image*> marks;
  for (int i = 0; i < 2; ++i) {
    SceneObject* object = Panel(i == 0 ? "Music" : "Sound", &group->Object(), {100.0f + 300 * i, 100, 200, 100});
    Toggle* toggle = object->AddComponent<Toggle>();
    marks.push_back(Panel("Mark", object, {50, 25, 50, 50})->GetComponent<Image>());
    toggle->SetCheckmark(marks.back());
    toggle->SetGroup(group);
    toggles.push_back(toggle);
  }
  std::vector<bool> soundChanges;
  toggles[1]->onValueChanged.Subscribe([&](bool on) { soundChanges.push_back(on); });
  toggles[0]->SetIsOn(true);

  EXPECT_TRUE(ui.Click("Group/Sound"));
  EXPECT_FALSE(toggles[0]->IsOn());
  EXPECT_TRUE(toggles[1]->IsOn());
  EXPECT_FALSE(marks[0]->Enabled());
  EXPECT_TRUE(marks[1]->Enabled());
  EXPECT_TRUE(ui.Click("Group/Sound"));
  EXPECT_TRUE(toggles[1]->IsOn()) << "the group keeps one on";
  EXPECT_EQ(group->ActiveToggle(), toggles[1]);
  // One entry only: the refused second click must not be told as a change.
  EXPECT_EQ(soundChanges, (std::vector<bool>{true}));

  group->SetAllowSwitchOff(true);
  ui.Click("Group/Sound");
  EXPECT_FALSE(toggles[1]->IsOn());
}

TEST_F(Choices, ADropdownOpensAListAndTakesThePickedOption) {
  SceneObject* object = Panel("Language", nullptr, {100, 100, 400, 80});
  Dropdown* dropdown = object->AddComponent<Dropdown>();
  Label* caption = Box("Caption", object, {0, 0, 400, 80})->AddComponent<Label>();
  dropdown->SetCaption(caption);
  // Set before the listener below is added, so picked holds nothing but the user's choice.
  dropdown->SetOptions({"English", "Deutsch", "Русский"});
  EXPECT_EQ(dropdown->Value(), 0);
  EXPECT_EQ(caption->Text(), "English");
  std::vector<int> picked;
  dropdown->onValueChanged.Subscribe([&](int v) { picked.push_back(v); });

  EXPECT_TRUE(ui.Click("Language"));
  ASSERT_TRUE(dropdown->IsOpen());
  // Items are numbered from 0, so Item 2 is the third option. The list is found from the top by
  // its own name and not under the dropdown's.
  EXPECT_EQ(ui.TextOf("Dropdown List/Item 2"), "Русский");
  const auto row = ui.ScreenCenter("Dropdown List/Item 0");
  ASSERT_TRUE(row);
  // The dropdown ends at 100 + 80 = 180 and a row is as tall as the dropdown, so the first row's
  // centre is 40 further down.
  EXPECT_NEAR(row->y, 180 + 40, 0.01f) << "the list opens under the dropdown";

  EXPECT_TRUE(ui.Click("Dropdown List/Item 2"));
  EXPECT_EQ(dropdown->Value(), 2);
  EXPECT_EQ(picked, (std::vector<int>{2}));
  EXPECT_EQ(caption->Text(), "Русский");
  EXPECT_FALSE(dropdown->IsOpen());
  // The dropdown counts as closed right after the pick; the list object is only expected to be
  // gone after a step.
  world.Step(0.016);
  EXPECT_EQ(world.FindObject("Dropdown List"), nullptr);

  ui.Click("Language");
  ui.ClickAt({900, 1800});  // anywhere else closes it
  EXPECT_FALSE(dropdown->IsOpen());
  EXPECT_EQ(dropdown->Value(), 2);
}

// ---- scrolling ---------------------------------------------------------------------------

class Scrolling : public UiFixture {
 protected:
  // The view is 500 high, from y 100 to 600, and the 20 rows of 100 make 2000, which leaves 1500
  // to scroll. The content starts with no height and gets it from the layout.
  Scrolling() {
    SceneObject* viewport = Panel("List", nullptr, {0, 100, 600, 500});
    scroll = viewport->AddComponent<ScrollView>();
    content = Box("Content", viewport, {0, 0, 600, 0});
    VerticalLayout* layout = content->AddComponent<VerticalLayout>();
    layout->SetFitHeight(true);
    for (int i = 0; i < 20; ++i) AddRow();
  }
  // The running number keeps names unique, which the lookups by name rely on, also when a test
  // adds more rows later.
  Button* AddRow() {
    Button* row = MakeButton("Row" + std::to_string(rows++), content, {0, 0, 600, 100});
    row->onClick.Subscribe([this] { ++rowClicks; });
    return row;
  }
  // Takes half a row's height off its centre. The lookup isn't checked, so the row must exist.
  float RowTop(int i) { return ui.ScreenCenter("List/Content/Row" + std::to_string(i))->y - 50.0f; }

  ScrollView* scroll = nullptr;
  SceneObject* content = nullptr;
  int rows = 0;
  int rowClicks = 0;
};

// Position 1 is the top and 0 the bottom, while the offset counts down from the top. At 0.25 the
// offset is 0.75 * 1500 = 1125, which puts the first row at 100 - 1125 = -1025.
TEST_F(Scrolling, NormalisedPositionRoundTripsAndPlacesTheContent) {
  ui.UpdateLayout();
  EXPECT_EQ(scroll->NormalizedPosition(), 1.0f) << "starts at the top";
  EXPECT_NEAR(scroll->ScrollRange(), 2000 - 500, 0.01f);
  EXPECT_NEAR(RowTop(0), 100, 0.01f);

  const float positions[] = {0.25f, 0.0f, 0.6f, 1.0f};
  for (float p : positions) {
    scroll->SetNormalizedPosition(p);
    ui.UpdateLayout();
    EXPECT_EQ(scroll->NormalizedPosition(), p);
    EXPECT_NEAR(scroll->ScrollOffset(), (1 - p) * 1500, 0.01f);
    EXPECT_NEAR(RowTop(0), 100 - (1 - p) * 1500, 0.01f) << "position " << p;
  }
  scroll->SetNormalizedPosition(7.0f);
  EXPECT_EQ(scroll->NormalizedPosition(), 1.0f);

  scroll->SetNormalizedPosition(0.5f);
  for (int i = 0; i < 10; ++i) AddRow();  // the content grows: the position stays a fraction
  // With 30 rows the range is 2500. Keeping the fraction 0.5 means the offset goes from 750 to
  // 1250.
  ui.UpdateLayout();
  EXPECT_NEAR(scroll->ScrollRange(), 3000 - 500, 0.01f);
  EXPECT_EQ(scroll->NormalizedPosition(), 0.5f);
}

TEST_F(Scrolling, DragAndWheelScrollWithinTheEnds) {
  ASSERT_TRUE(ui.Drag("List/Content/Row2", {0, -300}));
  EXPECT_NEAR(scroll->ScrollOffset(), 300, 0.01f) << "the content follows the finger";
  EXPECT_EQ(rowClicks, 0) << "a drag is no click on the row it started on";

  ui.Wheel({300, 300}, 1.0f);  // away from the user: up
  EXPECT_NEAR(scroll->ScrollOffset(), 300 - scroll->WheelStep(), 0.01f);
  ui.Wheel({300, 300}, 100.0f);
  EXPECT_EQ(scroll->NormalizedPosition(), 1.0f);
  ui.Drag("List/Content/Row1", {0, 400});
  EXPECT_EQ(scroll->NormalizedPosition(), 1.0f) << "no scrolling past the top";
  scroll->SetNormalizedPosition(0.0f);
  // Places the rows for the new position first: the last row then shows at y 500 to 600, where the
  // drag can take hold of it.
  ui.UpdateLayout();
  ui.Drag("List/Content/Row19", {0, -400});
  EXPECT_EQ(scroll->NormalizedPosition(), 0.0f) << "nor past the bottom";

  ui.Click("List/Content/Row19");
  // Exactly 1 also shows that none of the drags before counted as a click.
  EXPECT_EQ(rowClicks, 1) << "a tap still clicks";
}

TEST_F(Scrolling, RowsOutsideTheViewportAreNeitherHitNorDrawn) {
  ui.Update();
  // Row 5 lies at y 600 to 700, so this point is inside its rectangle but below the view's lower
  // edge at 600.
  EXPECT_EQ(ui.HitTest({300, 650}), nullptr) << "row 5 lies below the viewport";
  EXPECT_FALSE(ui.Click("List/Content/Row6"));
  EXPECT_EQ(rowClicks, 0);
  // The viewport, five visible rows (and a cut sixth): nothing of the rest is sent to the GPU.
  EXPECT_LE(ui.DrawList().vertices.size(), 4u * 7u);
}

// Reveal moves the least distance: a row above the view comes to its top, one below to its
// bottom, one in view stays; nothing moves during a drag.
TEST_F(Scrolling, RevealBringsARowIntoViewByTheLeastDistance) {
  const struct {
    float startOffset;
    int row;
    bool alreadyInView;
    float offset;
  } cases[] = {
      {0, 2, true, 0},         // rows 0-4 show
      {0, 7, false, 300},      // below: its bottom (800) meets the view's bottom (500)
      {1000, 3, false, 300},   // above: its top comes to the view's top
      {1000, 12, true, 1000},  // 1200..1300 lies inside 1000..1500
      {0, 19, false, 1500},    // the last row: the end of the range
  };
  for (const auto& c : cases) {
    // Turns the wanted offset into a position: 0 becomes 1, and 1000 becomes a third.
    scroll->SetNormalizedPosition(1.0f - c.startOffset / 1500.0f);
    ui.UpdateLayout();
    SceneObject* row = world.FindObject("Row" + std::to_string(c.row));
    ASSERT_NE(row, nullptr);
    // The result tells whether the row was in view already, in which case the offset checked below
    // is the starting one.
    EXPECT_EQ(scroll->Reveal(*UiTransform::Find(*row)), c.alreadyInView) << "row " << c.row;
    ui.UpdateLayout();
    EXPECT_NEAR(scroll->ScrollOffset(), c.offset, 0.01f) << "row " << c.row;
    // Whatever the offset, the row has to lie wholly between the view's edges at 100 and 600.
    EXPECT_GE(RowTop(c.row), 100 - 0.01f);
    EXPECT_LE(RowTop(c.row) + 100, 600 + 0.01f);
  }
}

}  // namespace
}  // namespace engine
