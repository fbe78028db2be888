// hud_fit_test.cpp - the HUD on other screens and in the long languages: every control on
// screen, every single-line text within its box.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/services/localization/localization_manager.h"
#include "tests/game/ui_hud/hud_world.h"

namespace {

using game::LevelItemType;
using test::Controller;
using test::HudWorld;
using test::Line;
using test::Part;

// A screen size in the units of SetScreenSize and ScreenRect, so control edges compare with it
// directly.
struct Screen {
  float width, height;
};

// Loads a location of two parts, one island line and one humans line. The assertion needs a void
// function, and its failure returns from this helper only: the calling test carries on.
void LoadSmallLocation(HudWorld& w) {
  ASSERT_TRUE(w.Load({Controller({{"LevelParts", {"p0", "p1"}},
                                  {"islandPartHandlers", {"isl"}},
                                  {"humansHandlers", {"hum"}}}),
                      Part("p0", 5, {{"_name", "Stone.HighCliff"}}), Part("p1", 5, {{"_name", "Stone.ForestCoast"}}),
                      Line("isl", LevelItemType::Island, {5}, {{"_name", "Stone.Grassland"}}),
                      Line("hum", LevelItemType::Humans, {5}, {{"_name", "Stone.Gatherers"}})},
                     123456789.0));
  w.Run(1.0);
}

TEST(HudFit, EveryControlIsOnScreenAtEachSize) {
  for (const Screen screen : {Screen{720, 1280}, Screen{1280, 720}, Screen{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.width)) + " x " + std::to_string(static_cast<int>(screen.height)));
    HudWorld w;
    LoadSmallLocation(w);
    // The size changes after the location has loaded, so the test covers a HUD that has to adapt
    // to a new screen. The frames and the layout pass come before any rectangle is read.
    w.ui().SetScreenSize({screen.width, screen.height});
    w.Run(0.1);
    w.ui().UpdateLayout();
    for (const char* path : {"coinsCount", "coinsPerSeccound", "diamondsCount", "ticketsCount", "noAdTicketsCount",
                             "_yearSlider", "_yearCount", "_dayTimeSlider", "clikerIcon", "LocationsButton",
                             "_fastUpgradeButton", "_upgradesNavigationButtons/0", "_upgradesNavigationButtons/5",
                             "_scrollRect"}) {
      engine::SceneObject* object = w.ui().FindUiObject(path);
      // The pointer is dereferenced next, so a missing control ends the whole test, including the
      // sizes not yet tried.
      ASSERT_NE(object, nullptr) << path;
      const engine::UiRect rect = engine::UiTransform::Of(*object).ScreenRect();
      // Half a unit of slack absorbs rounding: on a 720 wide screen a right edge at 720.5 passes
      // and one at 721 fails.
      EXPECT_GE(rect.x, -0.5f) << path;
      EXPECT_GE(rect.y, -0.5f) << path;
      EXPECT_LE(rect.x + rect.width, screen.width + 0.5f) << path;
      EXPECT_LE(rect.y + rect.height, screen.height + 0.5f) << path;
    }
  }
}

TEST(HudFit, SingleLineTextsFitTheirBoxesInEveryLanguage) {
  for (const char* language : {"English", "French", "German", "Portuguese", "Russian", "Spanish"}) {
    SCOPED_TRACE(language);
    HudWorld w;
    LoadSmallLocation(w);
    ASSERT_TRUE(game::LocalizationManager::Of(w.world).SetLanguage(language));
    // Button 0 is left and entered again after the language change, so the texts are measured
    // following a switch made in that language.
    w.Hud()->ChangeCurrentNavigationButton(1);
    w.Hud()->ChangeCurrentNavigationButton(0);
    w.Run(0.5);
    w.ui().UpdateLayout();
    std::vector<engine::Label*> labels;
    w.world.FindAll(labels);
    int checked = 0;
    for (engine::Label* label : labels) {
      // A wrapping label can break its line, so its one-line width proves nothing; empty and
      // inactive labels show no text to measure.
      if (label->WordWrap() || label->Text().empty() || !label->Object().ActiveInHierarchy()) continue;
      const float box = engine::UiTransform::Of(label->Object()).Size().x;
      // Preferred sizes are measured at the label's font size; the label draws at its chosen one.
      const float width = label->PreferredWidth() * label->EffectiveFontSize() / label->FontSize();
      // A preferred width of 200 at font size 40, drawn at size 30, gives 200 * 30 / 40 = 150,
      // which passes in a box of 149 or wider.
      EXPECT_LE(width, box + 1.0f) << label->Object().Name() << ": \"" << label->Text() << "\"";
      ++checked;
    }
    // Without this floor the test would pass even if every label had been skipped.
    EXPECT_GT(checked, 20);
  }
}

// A counter bumps when its amount changes: at the bump's largest its number must still keep
// clear of its icon, upright and sideways (a number scaled about its middle swings left).
TEST(HudFit, CounterNumbersKeepClearOfTheirIconsWhileTheyBump) {
  for (const Screen screen : {Screen{720, 1280}, Screen{1280, 720}, Screen{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.width)) + " x " + std::to_string(static_cast<int>(screen.height)));
    HudWorld w;
    LoadSmallLocation(w);
    w.ui().SetScreenSize({screen.width, screen.height});
    // Both amounts change before the first frame, so the one loop below watches both counters.
    w.Hud()->UpdateCoins(52630.0, 0.0);
    w.Hud()->UpdateDiamonds(9876, 0);
    // The bump peaks 0.08 s in; look at every frame of it.
    for (int frame = 0; frame < 16; ++frame) {
      w.Frame();
      w.ui().UpdateLayout();
      for (const char* counter : {"coinsCount", "diamondsCount"}) {
        const std::string icon = std::string(counter) + "Icon";
        const engine::UiRect number = engine::UiTransform::Of(*w.ui().FindUiObject(counter)).ScreenRect();
        const engine::UiRect picture = engine::UiTransform::Of(*w.ui().FindUiObject(icon)).ScreenRect();
        // No slack here: touching edges pass, any overlap fails.
        EXPECT_GE(number.x, picture.x + picture.width) << counter << " at frame " << frame;
      }
    }
    // 52630 / 1000 = 52.63, so the counter must show the new amount once the frames have run.
    EXPECT_EQ(w.ui().TextOf("coinsCount"), "52.63K");
  }
}

}  // namespace
