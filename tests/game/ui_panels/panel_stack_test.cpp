// panel_stack_test.cpp - windows by priority, popups with and without their hide animation,
// the black fade, and indices that don't exist.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/platform/scripted_device.h"
#include "engine/ui/button.h"
#include "engine/ui/opacity_group.h"
#include "game/core/event_handler.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/ui_panels/panel_world.h"

namespace {

using game::UIPanelsController;

// Each test gets a fresh world holding panel_stack.json. LoadFixture also steps one frame, so a
// test body begins with components started and a first layout made. panels points into that world
// and isn't owned here; closes are counted, not flagged, so that a second raise shows up too.
class PanelStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.LoadFixture("panel_stack.json"));
    panels = UIPanelsController::Instance();
    ASSERT_NE(panels, nullptr);
    game::EventHandler::Of(w.world).onPanelClose.Subscribe([this] { ++panelCloses; });
  }

  test::PanelWorld w;
  UIPanelsController* panels = nullptr;
  int panelCloses = 0;
};

// A request is weighed against the window already open: equal or higher priority takes its place,
// lower is ignored. The sequence 1, 2, 3, 1 walks through these cases and ends on 3.
TEST_F(PanelStackTest, WindowOfLowerPriorityLeavesTheOpenOneOpen) {
  panels->ChangeWindow(1);
  EXPECT_EQ(panels->currentWindow, 1);
  EXPECT_TRUE(w.Active("LocationsWindow"));
  EXPECT_TRUE(panels->isMenuActive);

  panels->ChangeWindow(2);  // the same priority replaces it
  EXPECT_EQ(panels->currentWindow, 2);
  EXPECT_FALSE(w.Active("LocationsWindow"));
  EXPECT_TRUE(w.Active("ShopWindow"));

  panels->ChangeWindow(3);  // higher priority
  panels->ChangeWindow(1);  // lower than the tutorial's
  EXPECT_EQ(panels->currentWindow, 3);
  EXPECT_TRUE(w.Active("TutorialWindow"));
  EXPECT_FALSE(w.Active("LocationsWindow"));
}

TEST_F(PanelStackTest, TwoWindowFormShowsBothAndKeepsTheCurrentWindow) {
  panels->ChangeWindow(1, 2);
  EXPECT_TRUE(w.Active("LocationsWindow"));
  EXPECT_TRUE(w.Active("ShopWindow"));
  EXPECT_FALSE(w.Active("TutorialWindow"));
  // 0 is also the value left after closing, so currentWindow can't tell an open pair from a closed
  // stack; isMenuActive can.
  EXPECT_EQ(panels->currentWindow, 0);
  EXPECT_TRUE(panels->isMenuActive);
}

TEST_F(PanelStackTest, CloseAllWindowsRaisesPanelCloseOnlyWhenAMenuWasOpen) {
  panels->CloseAllWindows();
  EXPECT_EQ(panelCloses, 0);

  panels->ChangeWindow(1);
  w.Run(0.1);
  ASSERT_TRUE(w.ui.Click("LocationsWindow/CloseButton")) << "the close button is pressable";
  EXPECT_EQ(panelCloses, 1);
  EXPECT_FALSE(w.Active("LocationsWindow"));
  EXPECT_EQ(panels->currentWindow, 0);
  EXPECT_FALSE(panels->isMenuActive);

  panels->CloseAllWindows();  // already closed
  EXPECT_EQ(panelCloses, 1);
  // Closed, the stack opens from the closed state's bar again.
  panels->ChangeWindow(1);
  EXPECT_EQ(panels->currentWindow, 1);
}

// Popup 22 carries an Animator, so its end has two steps: at 12 s Hide starts, and about 0.3 s
// later the object is switched off. The checks fall at 11.9, 12.05 and 12.4 s, on both sides of
// each step.
TEST_F(PanelStackTest, ShowPopupTimeWithAnAnimatorPlaysHideThenHides) {
  panels->StartShowPopupTime(22, 12.0f);
  EXPECT_TRUE(w.Active("HiddenObjectsNotice"));
  auto* animator = w.Get<engine::Animator>("HiddenObjectsNotice");
  ASSERT_NE(animator, nullptr);

  w.Run(11.9);
  EXPECT_TRUE(w.Active("HiddenObjectsNotice"));
  EXPECT_FALSE(animator->IsInState("Hide"));

  w.Run(0.15);  // past 12 s: the close began
  EXPECT_TRUE(w.Active("HiddenObjectsNotice")) << "stays shown while Hide plays";
  EXPECT_TRUE(animator->IsInState("Hide"));

  w.Run(0.35);  // more than 0.3 s after the close began
  EXPECT_FALSE(w.Active("HiddenObjectsNotice"));
}

// A popup shown again while its Hide plays (a preview left and opened at once) stays: the
// earlier close, and an earlier timed showing, don't hide the newer showing.
TEST_F(PanelStackTest, APopupShownAgainWhileItClosesStaysShown) {
  panels->ShowPopup(22);
  panels->ClosePopup(22);
  // 0.1 s is inside the 0.3 s hide. If the first close still counted, it would switch the popup
  // off about 0.2 s after the second ShowPopup, well within the 0.5 s run below.
  w.Run(0.1);
  panels->ShowPopup(22);
  w.Run(0.5);
  EXPECT_TRUE(w.Active("HiddenObjectsNotice")) << "the close that began first hid the new showing";
  auto* animator = w.Get<engine::Animator>("HiddenObjectsNotice");
  ASSERT_NE(animator, nullptr);
  EXPECT_FALSE(animator->IsInState("Hide")) << "shown afresh, not left faded out";

  // The showings start at 0 s and 1 s with 2 s apiece, so they are due at 2 s and 3 s. The check
  // at 2.5 s falls between the two, and the one at 3.5 s proves that the newer timer still ends
  // the popup.
  panels->StartShowPopupTime(21, 2.0f);
  w.Run(1.0);
  panels->StartShowPopupTime(21, 2.0f);
  w.Run(1.5);
  EXPECT_TRUE(w.Active("PlainPopup")) << "the first timer ended the second showing";
  w.Run(1.0);
  EXPECT_FALSE(w.Active("PlainPopup"));
}

TEST_F(PanelStackTest, ShowPopupTimeWithoutAnAnimatorHidesAtOnce) {
  panels->StartShowPopupTime(21, 12.0f);
  EXPECT_TRUE(w.Active("PlainPopup"));
  w.Run(11.9);
  EXPECT_TRUE(w.Active("PlainPopup"));
  w.Run(0.15);
  EXPECT_FALSE(w.Active("PlainPopup"));
}

TEST_F(PanelStackTest, ClosePopupsHidesEveryPopupAtOnceAndPopupsIgnoreWindows) {
  panels->ShowPopup(4);
  panels->ShowPopup(0);
  panels->ChangeWindow(1);
  panels->CloseAllWindows();
  EXPECT_TRUE(panels->IsPopupShown(4)) << "closing the windows leaves the popups";
  // No frame runs between this call and the checks, so the popups must be off when it returns,
  // with no hide animation to wait for.
  panels->ClosePopups();
  EXPECT_FALSE(panels->IsPopupShown(4));
  EXPECT_FALSE(panels->IsPopupShown(0));
}

TEST_F(PanelStackTest, FadeOutHidesTheCoverAndLetsPressesThrough) {
  int behindClicks = 0;
  w.Get<engine::Button>("BehindButton")->onClick.Subscribe([&] { ++behindClicks; });

  // false fades from black to clear: alpha jumps to 1 at the call and is down to 0.5 halfway
  // through the 2 s. By 2.1 s the cover is switched off as well, and presses reach the button
  // behind it.
  panels->DoBlackFade(false, 2.0f);
  auto* cover = w.Get<engine::OpacityGroup>("BlackScreen");
  EXPECT_TRUE(w.Active("BlackScreen"));
  EXPECT_NEAR(cover->Alpha(), 1.0f, 0.02f);
  w.Run(1.0);
  EXPECT_NEAR(cover->Alpha(), 0.5f, 0.03f);
  EXPECT_FALSE(w.ui.Click("BehindButton")) << "the cover takes presses while it is dark";
  EXPECT_EQ(behindClicks, 0);

  w.Run(1.1);
  EXPECT_FALSE(w.Active("BlackScreen")) << "a clear cover must not be left over the screen";
  EXPECT_TRUE(w.ui.Click("BehindButton"));
  EXPECT_EQ(behindClicks, 1);
}

TEST_F(PanelStackTest, FadeInEndsBlackAndShown) {
  panels->DoBlackFade(true, 0.5f);
  w.Run(0.6);
  EXPECT_TRUE(w.Active("BlackScreen"));
  EXPECT_FLOAT_EQ(w.Get<engine::OpacityGroup>("BlackScreen")->Alpha(), 1.0f);
}

TEST_F(PanelStackTest, IndicesOutsideTheListsAreLoggedAndIgnored) {
  panels->ChangeWindow(1);
  engine::LogCapture log;
  panels->ChangeWindow(9);
  panels->ChangeWindow(-2);
  // The first index is valid and the second isn't, and the whole call is refused: had the pair
  // form gone through, currentWindow would be 0 and not 1.
  panels->ChangeWindow(1, 7);
  panels->ShowPopup(99);
  panels->ClosePopup(-1);
  panels->StartShowPopupTime(40, 1.0f);
  w.Run(0.5);
  EXPECT_EQ(log.Count("window index"), 3u);
  EXPECT_EQ(log.Count("Popup index"), 3u);
  EXPECT_EQ(panels->currentWindow, 1);
  EXPECT_TRUE(w.Active("LocationsWindow"));
}

// Indices 2 and 3 lie inside the list but hold no panel, which has its own message. The text is
// matched letter by letter, so its spelling must stay the same as the controller's.
TEST_F(PanelStackTest, EmptyPopupEntryIsLoggedWithItsIndex) {
  engine::LogCapture log;
  panels->ShowPopup(2);
  panels->StartShowPopupTime(3, 1.0f);
  EXPECT_TRUE(log.Contains("Does't exits a dialog in the index 2 of list"));
  EXPECT_TRUE(log.Contains("Does't exits a dialog in the index 3 of list"));
}

TEST_F(PanelStackTest, RetryButtonRaisesRefreshAndClickWithoutSoundSourceSaysSo) {
  int refreshes = 0;
  game::EventHandler::Of(w.world).onRefreshInternetConection.Subscribe([&] { ++refreshes; });
  panels->ShowPopup(4);
  w.Run(0.3);
  // Capture starts once the popup is up, so the error can be put down to the click. The missing
  // sound source is reported but doesn't keep the refresh event from being raised.
  engine::LogCapture log;
  ASSERT_TRUE(w.ui.Click("NoConnectionPopup/Card/RetryButton"));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No AudioSource!"));
}

}  // namespace

namespace {

TEST(PanelButtonTest, PressShrinksTheButtonAndReleaseBringsItBack) {
  test::PanelWorld w;
  ASSERT_TRUE(w.LoadFixture("panel_stack.json"));
  game::UIPanelsController::Instance()->ShowPopup(4);
  w.Run(0.3);
  engine::SceneObject* retry = w.world.FindObject("RetryButton");
  ASSERT_TRUE(w.ui.Press("NoConnectionPopup/Card/RetryButton"));
  w.Run(0.1);
  // This is the button's own local scale, so scaling of a parent wouldn't show in it. Shrinking
  // has to finish within 0.1 s of the press.
  EXPECT_NEAR(retry->LocalScale().x, 0.95f, 1e-3f);
  w.ui.Release("NoConnectionPopup/Card/RetryButton");
  w.Run(0.15);
  EXPECT_NEAR(retry->LocalScale().x, 1.0f, 1e-3f);
}

}  // namespace

namespace {

// Records the quit it hears.
class QuitListener : public engine::Component {
 public:
  int quits = 0;

 protected:
  void OnQuit() override { ++quits; }
};

TEST(PanelLinksTest, OpenURLGoesToTheDeviceAndQuitAppQuitsTheWorld) {
  test::PanelWorld w;
  // Set before the fixture loads, so a lookup made while loading finds the scripted device. The
  // pointer comes back typed as Device, hence the cast below.
  auto* device = w.world.SetService<engine::Device>(std::make_unique<engine::ScriptedDevice>());
  ASSERT_TRUE(w.LoadFixture("panel_stack.json"));
  auto* listener = w.world.CreateObject("Listener")->AddComponent<QuitListener>();
  auto* panels = game::UIPanelsController::Instance();
  panels->OpenURL("https://example.com/privacy");
  engine::LogCapture log;
  panels->OpenURL("javascript:alert(1)");  // refused by the device's link check
  EXPECT_EQ(static_cast<engine::ScriptedDevice*>(device)->openedUrls, std::vector<std::string>{"https://example.com/privacy"});
  EXPECT_FALSE(w.world.QuitNotified());
  // No frame follows, so listeners must hear the quit inside this call.
  panels->QuitApp();
  EXPECT_EQ(listener->quits, 1);
  EXPECT_TRUE(w.world.QuitNotified());  // the window's frame loop stops on it
}

}  // namespace
