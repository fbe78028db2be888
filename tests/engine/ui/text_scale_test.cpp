// The player's larger text: every label grows by the UI system's text scale, a label that
// fits its box still fits it, and going back restores the authored sizes.
#include <gtest/gtest.h>

#include "engine/ui/text_layout.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using TextScale = test::UiFixture;

// Three labels cover the cases: a fixed size, an auto-size range with space to spare, and an
// auto-size label already squeezed by its box.
TEST_F(TextScale, FixedLabelsGrowAndFittedLabelsStayInsideTheirBox) {
  Label* fixed = Box("Fixed", nullptr, {0, 0, 900, 200})->AddComponent<Label>();
  fixed->SetFontSize(40);
  fixed->SetText("Coins");
  Label* roomy = Box("Roomy", nullptr, {0, 300, 900, 200})->AddComponent<Label>();
  roomy->SetAutoSize(true);
  roomy->SetSizeRange(30, 40);
  roomy->SetText("OK");
  Label* tight = Box("Tight", nullptr, {0, 600, 300, 50})->AddComponent<Label>();
  tight->SetAutoSize(true);
  tight->SetSizeRange(20, 40);
  tight->SetText("a sentence far too long for this box");
  ui.UpdateLayout();
  // Both values are taken at scale 1, before the change, as the baseline for the checks below.
  const float tightBefore = tight->EffectiveFontSize();
  const float fixedWidth = fixed->PreferredWidth();

  ui.SetTextScale(1.25f);
  ui.UpdateLayout();
  EXPECT_FLOAT_EQ(fixed->EffectiveFontSize(), 50.0f);
  // The width should grow by about 1.25; the lower bound of 1.2 leaves room for rounding in the
  // glyph widths.
  EXPECT_GT(fixed->PreferredWidth(), fixedWidth * 1.2f) << "the cached measure follows the scale";
  EXPECT_FLOAT_EQ(roomy->EffectiveFontSize(), 50.0f) << "room to grow: the top of its range grows";
  EXPECT_LE(tight->EffectiveFontSize(), tightBefore + 0.5f) << "a squeezed label keeps fitting its box";
  TextLayout layout;
  // The text is laid out again at the chosen size and the box's width, which checks the fit
  // against the 50-unit height without relying on the label.
  LayoutText(tight->Parsed(), {.fontSize = tight->EffectiveFontSize(), .maxWidth = 300}, ui.Fonts(), layout);
  EXPECT_LE(layout.height, 50.01f);

  // The scale applies to the authored size, not to the last result: 40 becomes 50 and then 40
  // again.
  ui.SetTextScale(1.0f);
  ui.UpdateLayout();
  EXPECT_FLOAT_EQ(fixed->EffectiveFontSize(), 40.0f);
  EXPECT_FLOAT_EQ(roomy->EffectiveFontSize(), 40.0f);
}

TEST_F(TextScale, ANonsenseScaleCountsAsOne) {
  // Zero would make text vanish and a negative scale has no meaning, so both must read back as 1.
  for (const float scale : {0.0f, -2.0f}) {
    ui.SetTextScale(scale);
    EXPECT_EQ(ui.TextScale(), 1.0f) << scale;
  }
}

}  // namespace
}  // namespace engine
