// card_templates_test.cpp - the window and popup cards everybody builds on: they build, block
// touches, close, retry, and their texts fit in every language.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/scene/template_library.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_handler.h"
#include "game/services/localization/localization_manager.h"
#include "game/services/register_service_components.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/ui_panels/panel_world.h"

namespace {

class CardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The component types and the template library must be in place before LoadText, because the
    // scene below names both.
    game::RegisterServiceComponents(*w.world.FindService<engine::ComponentRegistry>());
    w.world.SetService(std::make_unique<engine::TemplateLibrary>(std::filesystem::path(ISLAND_SOURCE_DIR) / "content/templates"));
    // BehindButton stretches over the whole canvas, beneath the windows, so a touch that gets past
    // a card lands on it. The tests use positions in the two lists: window 1 is LocationsWindow,
    // popup 0 the plain card and popup 4 the no-connection card, with empty entries holding places
    // 1 to 3.
    ASSERT_TRUE(w.LoadText(R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "behind", "name": "BehindButton", "components": [
          {"type": "UiTransform", "anchor": "stretch"}, {"type": "Image"}, {"type": "Button"}]},
        {"id": "none", "name": "NoWindow", "active": false, "components": [{"type": "UiTransform"}]},
        {"id": "locations", "name": "LocationsWindow", "active": false,
         "components": [{"type": "UiTransform", "anchor": "stretch"}],
         "children": [
           {"id": "card", "template": "ui/WindowCard", "components": [{"type": "CardTexts", "title": "Popup.NoConnection.Title"}]},
           {"id": "list", "name": "LocationList", "components": [{"type": "UiTransform"}, {"type": "CardContent", "card": "card/content"}]}]},
        {"id": "offline", "template": "ui/NoConnectionPopup", "active": false},
        {"id": "popup", "template": "ui/PopupCard", "active": false,
         "components": [{"type": "CardTexts", "title": "Popup.Ok", "showVideoButton": true, "videoButton": "Popup.WatchVideo"}]}]},
      {"id": "stack", "name": "UIPanelsController", "components": [{"type": "UIPanelsController",
        "_panels": [{"panel": "none"}, {"priorityID": 1, "panel": "locations"}],
        "_popups": [{"panel": "popup", "animator": "popup"}, {}, {}, {}, {"panel": "offline", "animator": "offline"}]}]}]})"));
    panels = game::UIPanelsController::Instance();
    ASSERT_NE(panels, nullptr);
  }

  // Every label under `root` fits its rectangle at the size it chose.
  void ExpectTextsFit(const char* root, const std::string& language) {
    engine::SceneObject* top = w.world.FindObject(root);
    // This fatal check leaves only the helper; the calling test goes on.
    ASSERT_NE(top, nullptr);
    std::vector<engine::Label*> labels;
    std::vector<engine::SceneObject*> stack{top};
    while (!stack.empty()) {
      engine::SceneObject* object = stack.back();
      stack.pop_back();
      // Skips the children too, so only texts on show are measured. A card has to be opened before
      // its texts are checked.
      if (!object->ActiveInHierarchy()) continue;
      if (auto* label = object->GetComponent<engine::Label>()) labels.push_back(label);
      for (engine::SceneObject* child : object->Children()) stack.push_back(child);
    }
    for (engine::Label* label : labels) {
      if (label->Text().empty()) continue;
      const glm::vec2 box = label->Transform().Size();
      // Wrapped text is measured within the width of its box and may grow only in height. Other
      // text gets a practically endless width, so its full length on one line is compared with the
      // box.
      const glm::vec2 need = w.ui.MeasureText(label->Text(), label->EffectiveFontSize(),
                                              label->WordWrap() ? box.x : 1e30f);
      // One unit of slack in each direction absorbs rounding.
      EXPECT_LE(need.x, box.x + 1.0f) << language << ": \"" << label->Text() << "\" is too wide";
      EXPECT_LE(need.y, box.y + 1.0f) << language << ": \"" << label->Text() << "\" is too tall";
      // A label may shrink its text to fit, but not below 30 units.
      EXPECT_GE(label->EffectiveFontSize(), 30.0f) << language << ": \"" << label->Text() << "\"";
    }
  }

  test::PanelWorld w;
  game::UIPanelsController* panels = nullptr;
};

TEST_F(CardTest, WindowDimTakesTouchesAndTheCloseButtonClosesIt) {
  panels->ChangeWindow(1);
  w.Run(0.3);
  EXPECT_FALSE(w.ui.Click("BehindButton")) << "the dim covers the island";
  // The scene declares LocationList beside the card, so finding it here shows that CardContent
  // moved it inside.
  EXPECT_NE(w.world.FindObject("LocationsWindow")->Find("WindowCard/Card/Content/LocationList"), nullptr)
      << "the feature's content sits in the card";
  const glm::vec2 closeSize = w.ui.FindControl<engine::UiTransform>("LocationsWindow/WindowCard/Card/CloseButton")->Size();
  // Both sides of the close button must be at least 96 units, to be easy to hit with a finger.
  EXPECT_GE(closeSize.x, 96.0f);
  EXPECT_GE(closeSize.y, 96.0f);
  int closes = 0;
  game::EventHandler::Of(w.world).onPanelClose.Subscribe([&] { ++closes; });
  ASSERT_TRUE(w.ui.Click("LocationsWindow/WindowCard/Card/CloseButton"));
  EXPECT_EQ(closes, 1);
  // No frame is run after the click, so the window has to be gone at once, and the button behind
  // it takes touches again.
  EXPECT_FALSE(panels->IsWindowShown(1));
  EXPECT_TRUE(w.ui.Click("BehindButton"));
}

TEST_F(CardTest, WindowShowsWithItsAnimation) {
  panels->ChangeWindow(1);
  // A single frame catches the card while it is still growing; after 0.3 s more it must be at full
  // size.
  w.world.Step(1.0 / 60.0);
  engine::SceneObject* card = w.world.FindObject("LocationsWindow")->Find("WindowCard/Card");
  EXPECT_LT(card->LocalScale().x, 0.99f) << "the card grows in";
  w.Run(0.3);
  EXPECT_NEAR(card->LocalScale().x, 1.0f, 1e-3f);
}

TEST_F(CardTest, NoConnectionRetryRaisesRefreshAndClosingPlaysHide) {
  int refreshes = 0;
  game::EventHandler::Of(w.world).onRefreshInternetConection.Subscribe([&] { ++refreshes; });
  // Popup 4 is the no-connection card. Its main button only raises the refresh event here; the
  // test closes the popup itself.
  panels->ShowPopup(4);
  w.Run(0.3);
  ASSERT_TRUE(w.ui.Click("NoConnectionPopup/Card/MainButton"));
  EXPECT_EQ(refreshes, 1);
  panels->ClosePopup(4);
  // Closing starts the Hide animation at once, but the popup counts as shown until that has
  // played, so the next check waits 0.35 s.
  EXPECT_TRUE(w.Get<engine::Animator>("NoConnectionPopup")->IsInState("Hide"));
  w.Run(0.35);
  EXPECT_FALSE(panels->IsPopupShown(4));
  // Shown again it plays Show, not the Hide it was left in.
  panels->ShowPopup(4);
  w.Run(0.3);
  EXPECT_TRUE(w.Get<engine::Animator>("NoConnectionPopup")->IsInState("Show"));
  // Hide may leave the card scaled down, so the second showing has to bring it back to full size
  // and take clicks again.
  EXPECT_NEAR(w.world.FindObject("NoConnectionPopup")->Find("Card")->LocalScale().x, 1.0f, 1e-3f);
  EXPECT_TRUE(w.ui.Click("NoConnectionPopup/Card/MainButton"));
}

TEST_F(CardTest, TextsComeFromTheTablesAndFitInEveryLanguage) {
  // All three cards are opened first, since hidden texts would be skipped by ExpectTextsFit. They
  // stay open while the language changes, so texts already on show have to follow it.
  panels->ShowPopup(4);
  panels->ShowPopup(0);
  panels->ChangeWindow(1);
  auto& texts = game::LocalizationManager::Of(w.world);
  for (const char* language : {"English", "French", "German", "Portuguese", "Russian", "Spanish"}) {
    ASSERT_TRUE(texts.SetLanguage(language)) << language;
    // A few frames let the labels take the new texts and choose their sizes before they are
    // measured.
    w.Run(0.05);
    EXPECT_EQ(w.ui.TextOf("NoConnectionPopup/Card/Title"), texts.Localize("Popup.NoConnection.Title"));
    EXPECT_EQ(w.ui.TextOf("NoConnectionPopup/Card/MainButton/Label"), texts.Localize("Popup.NoConnection.Retry"));
    EXPECT_EQ(w.ui.TextOf("PopupCard/Card/VideoButton/Label"), texts.Localize("Popup.WatchVideo"));
    ExpectTextsFit("NoConnectionPopup", language);
    ExpectTextsFit("PopupCard", language);
    ExpectTextsFit("LocationsWindow", language);
  }
  // Relies on Spanish being last in the list. The literal shows that a real translation came
  // through, where the comparisons above would also hold if both sides gave the same wrong text.
  EXPECT_EQ(w.ui.TextOf("NoConnectionPopup/Card/Title"), "Sin conexión");
}

}  // namespace
