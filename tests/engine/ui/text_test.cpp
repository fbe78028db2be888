// Fonts, measuring, wrapping, auto-size, the glyph atlas and batching into few draw calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log/log.h"
#include "engine/ui/text_layout.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::UiFixture;

// Looks where the font library currently points, so the answer depends on the directory setting
// and the environment. A test that changes either has to put it back, or the tests that rely on
// this are skipped.
bool SystemFontsPresent() { return std::filesystem::exists(FontLibrary::PathOf(FontFace::Regular)); }

TEST(Fonts, DirectorySettingEnvironmentAndSystemDefaultInThatOrder) {
  const char* outside = std::getenv(FontLibrary::kDirectoryVariable);
  // Copied into a string because changing the environment may invalidate the pointer that getenv
  // returned.
  const std::string saved = outside ? outside : "";
  FontLibrary::SetDirectory("");
  unsetenv(FontLibrary::kDirectoryVariable);
  EXPECT_EQ(FontLibrary::PathOf(FontFace::Regular), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(FontLibrary::PathOf(FontFace::Wide), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  setenv(FontLibrary::kDirectoryVariable, "/opt/fonts", 1);
  EXPECT_EQ(FontLibrary::PathOf(FontFace::Bold), "/opt/fonts/DejaVuSans-Bold.ttf");
  // The environment variable is still set here, so this shows that the setting wins over it. The
  // trailing slash must not be doubled in the path.
  FontLibrary::SetDirectory("/game/fonts/");
  EXPECT_EQ(FontLibrary::PathOf(FontFace::Regular), "/game/fonts/DejaVuSans.ttf");
  FontLibrary::SetDirectory("");
  // The environment belongs to the whole process, so later tests would otherwise look for their
  // fonts in /opt/fonts.
  if (saved.empty())
    unsetenv(FontLibrary::kDirectoryVariable);
  else
    setenv(FontLibrary::kDirectoryVariable, saved.c_str(), 1);
}

TEST(Fonts, MissingFontsLogOnceAndTextStillLaysOutAsBoxes) {
  FontLibrary::SetDirectory("/nonexistent/fonts");
  {
    // The capture is made before the world so that it sees errors from the first font load on. The
    // inner scope ends both before the directory is changed again.
    LogCapture log;
    World world;
    UiSystem& ui = UiSystem::Get(world);
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    SceneObject* a = world.CreateObject("A", root);
    UiTransform::Of(*a).SetSizeDelta({600, 100});
    a->AddComponent<Label>()->SetText("Coins 123");
    SceneObject* b = world.CreateObject("B", root);
    b->AddComponent<Label>()->SetText("more text");
    // Two frames, because an error repeated on each frame would only show from the second one on.
    world.Step(0.016);
    world.Step(0.016);
    EXPECT_EQ(log.Count("DejaVuSans.ttf"), 1u) << "one error for the missing file, not one per label or frame";
    EXPECT_GT(ui.MeasureText("Coins 123", 40).x, 0.0f);
    // "Coins 123" and "more text" have eight visible characters each, which makes sixteen boxes of
    // four vertices.
    EXPECT_GE(ui.DrawList().vertices.size(), 4u * 16u) << "every letter drawn as a box";
  }
  FontLibrary::SetDirectory("");
}

TEST(GlyphAtlasSpace, GrowingKeepsEveryTexelInPlaceAndAFullAtlasStartsAgain) {
  // The atlas starts at 128 and may grow to 256, which the size checks below confirm was reached.
  GlyphAtlas atlas(128, 256);
  AtlasRegion first;
  ASSERT_TRUE(atlas.Allocate(20, 20, first));
  // Marks one texel so that its region can be recognised after the atlas has grown.
  atlas.PixelsAt(first)[0] = 77;
  const uint64_t generation = atlas.Generation();
  AtlasRegion region;
  // Starts at 1 to count the region already placed above.
  int placed = 1;
  while (atlas.Allocate(20, 20, region)) ++placed;
  EXPECT_TRUE(atlas.Full());
  EXPECT_EQ(atlas.Width(), 256);
  EXPECT_EQ(atlas.Height(), 256);
  // Whole cells of 22 give 11 x 11 = 121 regions; the bound of 90 leaves room for packing waste.
  EXPECT_GT(placed, 90) << "about (256 / 22)^2 regions fit";
  EXPECT_EQ(atlas.PixelsAt(first)[0], 77) << "growing moved nothing";
  atlas.Reset();
  EXPECT_FALSE(atlas.Full());
  EXPECT_NE(atlas.Generation(), generation) << "text built on the old atlas knows to rebuild";
  // The atlas holds one byte per texel, row by row, so the index is y times the width plus x.
  EXPECT_EQ(atlas.Texture().pixels[static_cast<size_t>(atlas.WhiteTexel().y) * atlas.Width() +
                                   static_cast<size_t>(atlas.WhiteTexel().x)],
            255)
      << "the opaque block is back";
}

class Text : public UiFixture {
 protected:
  // Skipping in SetUp keeps the test body from running at all, so the tests below can rely on real
  // glyph shapes.
  void SetUp() override {
    if (!SystemFontsPresent()) GTEST_SKIP() << "DejaVu fonts are not installed";
  }
};

TEST_F(Text, WrappingKeepsEveryLineInsideAndSplitsWordsTooLongForALine) {
  Label* label = Box("Text", nullptr, {0, 0, 300, 600})->AddComponent<Label>();
  label->SetFontSize(40);
  label->SetText("the quick brown fox jumps over the lazy dog");
  ui.UpdateLayout();
  EXPECT_GT(label->LineCount(), 2);
  TextLayout layout;
  // Repeats the layout with the label's own font size and box width to get at the width of each
  // line.
  LayoutText(label->Parsed(), {.fontSize = 40, .maxWidth = 300}, ui.Fonts(), layout);
  for (const TextLine& line : layout.lines) EXPECT_LE(line.width, 300.0f);
  EXPECT_NEAR(label->PreferredHeight(), layout.height, 0.01f);
  EXPECT_GT(label->PreferredWidth(), 300.0f) << "unwrapped it is one long line";

  // One word with no spaces, wider than the box, so the only way to keep inside is to break within
  // the word.
  label->SetText("Supercalifragilisticexpialidocious");
  ui.UpdateLayout();
  EXPECT_GE(label->LineCount(), 2);
  LayoutText(label->Parsed(), {.fontSize = 40, .maxWidth = 300}, ui.Fonts(), layout);
  for (const TextLine& line : layout.lines) EXPECT_LE(line.width, 300.0f);
}

TEST_F(Text, AutoSizePicksTheLargestSizeThatFits) {
  Label* label = Box("Text", nullptr, {0, 0, 400, 60})->AddComponent<Label>();
  label->SetAutoSize(true);
  // The upper limit is more than the 60-unit height allows, so the box and not the range decides
  // the size.
  label->SetSizeRange(12, 64);
  label->SetText("OK");
  ui.UpdateLayout();
  const float shortSize = label->EffectiveFontSize();
  EXPECT_LT(shortSize, 64.0f) << "64 units of line height don't fit 60";
  EXPECT_GT(shortSize, 40.0f);

  // This text is limited by both sides of the box: a larger size wraps it at 400 into more lines,
  // and those must still fit in 60.
  label->SetText("a much longer sentence that has to shrink a lot");
  ui.UpdateLayout();
  const float longSize = label->EffectiveFontSize();
  EXPECT_LT(longSize, shortSize);
  EXPECT_GE(longSize, 12.0f);
  TextLayout layout;
  LayoutText(label->Parsed(), {.fontSize = longSize, .maxWidth = 400}, ui.Fonts(), layout);
  EXPECT_LE(layout.height, 60.01f);
  // Checks the other side of the search: a size that merely fits would pass the check above, but
  // one unit more must overflow.
  LayoutText(label->Parsed(), {.fontSize = longSize + 1.0f, .maxWidth = 400}, ui.Fonts(), layout);
  EXPECT_GT(layout.height, 60.0f) << "one size up would not fit";
}

TEST_F(Text, WideScriptsComeFromTheirOwnFaceAndBreakAnywhere) {
  // The wide face is a file of its own, so the check in SetUp says nothing about it.
  if (!std::filesystem::exists(FontLibrary::PathOf(FontFace::Wide))) GTEST_SKIP() << "no WenQuanYi font";
  const GlyphInfo& han = ui.Fonts().Find(U'岛', false);
  EXPECT_EQ(han.face, static_cast<uint8_t>(FontFace::Wide));
  EXPECT_EQ(ui.Fonts().Find(U'a', false).face, static_cast<uint8_t>(FontFace::Regular));
  EXPECT_EQ(ui.Fonts().Find(U'a', true).face, static_cast<uint8_t>(FontFace::Bold));
  const glm::vec2 one = ui.MeasureText("岛屿建造游戏", 40);
  // At 0.6 of the full width, three of the six characters fit on a line, which gives exactly two
  // lines.
  const glm::vec2 wrapped = ui.MeasureText("岛屿建造游戏", 40, one.x * 0.6f);
  EXPECT_NEAR(wrapped.y, one.y * 2, 0.01f) << "no spaces, yet it wraps";
}

TEST_F(Text, GlyphsAreBakedOnceAndTheAtlasVersionTellsTheRenderer) {
  Label* label = Box("Text", nullptr, {0, 0, 600, 100})->AddComponent<Label>();
  label->SetText("Hello");
  world.Step(0.016);
  // Read after the first frame, when the letters of "Hello" are already in the atlas.
  const uint64_t version = ui.Atlas().Texture().version;
  world.Step(0.016);
  label->SetText("Hello");
  world.Step(0.016);
  EXPECT_EQ(ui.Atlas().Texture().version, version) << "nothing new to bake";
  // The comma, "w", "r" and "d" are new, so the atlas has to change.
  label->SetText("Hello, world");
  world.Step(0.016);
  EXPECT_GT(ui.Atlas().Texture().version, version);
}

TEST_F(Text, FlatShapesAndTextShareOneDrawCommand) {
  for (int i = 0; i < 10; ++i) {
    SceneObject* row = Panel("Row", nullptr, {0, 100.0f * i, 600, 90});
    // Rounded and square rows alternate, so a batch that broke on the corner style would give more
    // than one command.
    row->GetComponent<Image>()->SetCornerRadius(i % 2 ? 20.0f : 0.0f);
    Box("Text", row, {10, 10, 580, 70})->AddComponent<Label>()->SetText("Row text");
  }
  world.Step(0.016);
  const UiDrawList& list = ui.DrawList();
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, GlyphAtlas::kTextureId);
  // The one command covers every index, so nothing is left undrawn. It reads the glyph atlas, so
  // images without a sprite draw from that texture too.
  EXPECT_EQ(list.commands[0].indexCount, list.indices.size());
  ASSERT_EQ(list.textures.size(), 1u);
  EXPECT_TRUE(list.textures[0]->alphaOnly);
  EXPECT_EQ(list.canvasSize, ui.ScreenSize());
}

TEST_F(Text, SpritesBetweenTextsStillBatchAndOverlapsKeepTheirOrder) {
  // Only the first of the 16 pixels is given a colour and the rest are zero; the test looks at
  // batching, not at the picture.
  const uint8_t gold[4 * 4 * 4] = {255, 200, 0, 255};
  ASSERT_TRUE(ui.Sprites().Add("coin", 4, 4, gold));
  for (int i = 0; i < 10; ++i) {
    SceneObject* row = Panel("Row", nullptr, {0, 100.0f * i, 600, 90});
    Panel("Icon", row, {10, 10, 70, 70})->GetComponent<Image>()->SetSprite("coin");
    Box("Text", row, {100, 10, 480, 70})->AddComponent<Label>()->SetText("Coins");
  }
  // Taken row by row, the texture would switch at every icon. The icons end at x = 80 and the
  // texts start at 100, so they never overlap, and all texts can be drawn before the icons without
  // changing the image.
  world.Step(0.016);
  ASSERT_EQ(ui.DrawList().commands.size(), 2u) << "rows and texts in one, icons in another";
  EXPECT_EQ(ui.DrawList().commands[0].texture, GlyphAtlas::kTextureId);
  EXPECT_EQ(ui.DrawList().commands[1].texture, SpriteAtlas::kTextureId) << "icons over their rows";

  // A panel over the icons must be drawn after them, even though it shares the first texture.
  Panel("Popup", nullptr, {0, 0, 1080, 1920});
  world.Step(0.016);
  ASSERT_EQ(ui.DrawList().commands.size(), 3u);
  EXPECT_EQ(ui.DrawList().commands[2].texture, GlyphAtlas::kTextureId);

  // The capture starts only now, and two frames run, so a warning repeated on each frame would be
  // counted twice.
  LogCapture log;
  Panel("Odd", nullptr, {0, 0, 10, 10})->GetComponent<Image>()->SetSprite("no such picture");
  world.Step(0.016);
  world.Step(0.016);
  EXPECT_EQ(log.Count("no such picture"), 1u);
}

TEST_F(Text, ImagesFillHorizontallyAndRadially) {
  Image* bar = Panel("Bar", nullptr, {100, 100, 400, 50})->GetComponent<Image>();
  bar->SetFillMethod(FillMethod::Horizontal);
  bar->SetFillAmount(0.25f);
  ui.Update();
  // The bounds start inside out, so the first vertex replaces both.
  glm::vec2 lo{1e9f}, hi{-1e9f};
  for (const UiVertex& v : ui.DrawList().vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  EXPECT_NEAR(lo.x, 100, 0.01f);
  // The bar starts at 100 and is 400 wide: 100 + 400 * 0.25 = 200.
  EXPECT_NEAR(hi.x, 200, 0.01f) << "a quarter of the width";

  bar->SetFillMethod(FillMethod::Radial);
  bar->SetFillAmount(0.25f);  // from the top, clockwise: the top-right quarter
  ui.Update();
  // Reset first, or the bounds of the horizontal fill would stay in the result.
  lo = glm::vec2(1e9f), hi = glm::vec2(-1e9f);
  for (const UiVertex& v : ui.DrawList().vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // The bar covers 100 to 500 by 100 to 150, so its centre is (300, 125) and the top-right quarter
  // runs from there to (500, 100).
  EXPECT_NEAR(lo.x, 300, 0.01f);
  EXPECT_NEAR(hi.x, 500, 0.01f);
  EXPECT_NEAR(lo.y, 100, 0.01f);
  EXPECT_NEAR(hi.y, 125, 0.01f);

  // An empty fill must give no geometry at all, not shapes of zero width.
  bar->SetFillAmount(0.0f);
  ui.Update();
  EXPECT_TRUE(ui.DrawList().vertices.empty());
}

}  // namespace
}  // namespace engine
