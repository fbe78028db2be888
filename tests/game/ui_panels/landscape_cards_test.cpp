// Every window and popup of location 1 opened on screens held sideways: its card lies whole
// on the screen and reads larger than the tall reference would draw it (that one shrinks a
// card to fit a 1920-unit height into the screen's short side).
#include <gtest/gtest.h>

#include <string>

#include "bench/full_location.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/find_below.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace {

using bench::kFrame;

struct Checked {
  int cards = 0;
};

// The card of an open panel, laid out and shown: on the screen and drawn larger than the
// portrait reference's scale.
void ExpectCardFits(engine::SceneObject& panel, glm::vec2 screen, const std::string& name, Checked& checked) {
  engine::SceneObject* card = game::FindBelow(panel, "Card");
  if (!card || !card->ActiveInHierarchy()) return;
  const engine::UiTransform& rect = engine::UiTransform::Of(*card);
  if (!rect.IsVisible()) return;
  ++checked.cards;
  const engine::UiRect shown = rect.ScreenRect();
  EXPECT_GE(shown.x, -1.0f) << name;
  EXPECT_GE(shown.y, -1.0f) << name;
  EXPECT_LE(shown.x + shown.width, screen.x + 1.0f) << name;
  EXPECT_LE(shown.y + shown.height, screen.y + 1.0f) << name;
  const float portrait = engine::Canvas::ScaleFor(screen, engine::Canvas::kReferenceSize, engine::CanvasScaleMode::Fit);
  EXPECT_GT(shown.height / rect.Size().y, portrait * 1.1f) << name;
}

TEST(LandscapeCards, EveryWindowAndPopupFitsAndReadsLargerThanOnTheTallReference) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app(game::GameAppOptions{});
  ASSERT_TRUE(bench::LoadFullLocation(app));
  game::UIPanelsController* panels = game::UIPanelsController::Instance();
  ASSERT_NE(panels, nullptr);
  engine::UiSystem& ui = engine::UiSystem::Get(app.World());
  const auto run = [&app](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) app.Frame(kFrame);
  };
  for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1000, 900), glm::vec2(2400, 1080)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    app.GetDevice().SetScreenSize(glm::ivec2(screen));
    ui.SetScreenSize(screen);
    Checked checked;
    for (int id = 1; id < static_cast<int>(panels->Windows().size()); ++id) {
      const game::UIPanelsController::Panel& window = panels->Windows()[id];
      panels->ChangeWindow(id);
      run(0.5);
      ui.UpdateLayout();
      if (engine::SceneObject* object = window.panel.Get()) ExpectCardFits(*object, screen, window.panelName, checked);
      panels->CloseAllWindows();
      run(0.5);
    }
    for (int id = 0; id < static_cast<int>(panels->Popups().size()); ++id) {
      const game::UIPanelsController::Panel& popup = panels->Popups()[id];
      panels->ShowPopup(id);
      run(0.5);
      ui.UpdateLayout();
      if (engine::SceneObject* object = popup.panel.Get()) ExpectCardFits(*object, screen, popup.panelName, checked);
      panels->ClosePopup(id);
      run(0.5);
    }
    EXPECT_GT(checked.cards, 10);  // the loop saw the cards it means to check
  }
  engine::Log::SetStandardErrorEnabled(true);
}

}  // namespace
