// Rectangles from anchors, pivots and offsets; canvas scaling; layout groups.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

using test::UiFixture;

// Compares the four numbers one by one, so a failure tells which is off; the tolerance absorbs
// rounding from the scaling.
void ExpectRect(const UiRect& actual, const UiRect& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

// ---- anchors and pivots at two window sizes ----------------------------------------------

struct AnchorCase {
  const char* name;
  // The size is the span between the anchors plus sizeDelta, and position moves the pivot away
  // from the anchors. Across the full width, a sizeDelta of -100 gives W - 100.
  glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  // The expected rectangle as a function of the canvas size W x H.
  UiRect (*expected)(float W, float H);
};

// The last case traced: the anchors are at the right edge W, the position moves in by 5 and the
// pivot is the box's right side, so 80 of width puts the left side at W - 85. Its height is H - 40
// around the middle, which puts the top at 20.
const AnchorCase kAnchorCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
     [](float W, float H) { return UiRect{W / 2 - 100, H / 2 - 50, 200, 100}; }},
    {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50},
     [](float, float) { return UiRect{20, 30, 100, 50}; }},
    {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50},
     [](float W, float H) { return UiRect{W - 110, H - 60, 100, 50}; }},
    {"pivot at bottom-left of a centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100},
     [](float W, float H) { return UiRect{W / 2, H / 2 - 100, 100, 100}; }},
    {"top strip stretched with margins", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-100, 150},
     [](float W, float) { return UiRect{50, 0, W - 100, 150}; }},
    {"right column stretched, moved in", {1, 0}, {1, 1}, {1, 0.5f}, {-5, 0}, {80, -40},
     [](float W, float H) { return UiRect{W - 85, 20, 80, H - 40}; }},
};

struct ScreenCase {
  glm::vec2 screen;
  float scale;        // screen pixels per canvas unit (scale to fit)
  glm::vec2 canvas;   // canvas size in canvas units
};

// Fit takes the smaller of the two ratios. For 1440 x 1280 these are 1440 / 1080 = 4/3 and 1280 /
// 1920 = 2/3, so the scale is 2/3 and the canvas becomes 1440 / (2/3) = 2160 wide.
const ScreenCase kScreens[] = {
    {{720, 1280}, 2.0f / 3.0f, {1080, 1920}},   // the portrait window: the reference shape
    {{1440, 1280}, 2.0f / 3.0f, {2160, 1920}},  // resized wide: height limits, the canvas widens
};

TEST(Layout, AnchorsAndPivotsAtTwoWindowSizes) {
  for (const ScreenCase& screen : kScreens) {
    // A new world for each screen, so no rectangle from the previous size can be left over. The
    // pointers in boxes are used only while this world lives.
    World world;
    UiSystem& ui = UiSystem::Get(world);
    ui.SetScreenSize(screen.screen);
    SceneObject* root = world.CreateObject("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    std::vector<UiTransform*> boxes;
    for (const AnchorCase& c : kAnchorCases) {
      UiTransform& t = UiTransform::Of(*world.CreateObject(c.name, root));
      t.SetAnchors(c.anchorMin, c.anchorMax);
      t.SetPivot(c.pivot);
      t.SetAnchoredPosition(c.position);
      t.SetSizeDelta(c.sizeDelta);
      // Kept in the order of kAnchorCases, because the checks below pair the two by index.
      boxes.push_back(&t);
    }
    ui.UpdateLayout();
    EXPECT_NEAR(canvas->Scale(), screen.scale, 1e-5f);
    EXPECT_NEAR(canvas->Size().x, screen.canvas.x, 0.01f);
    EXPECT_NEAR(canvas->Size().y, screen.canvas.y, 0.01f);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const UiRect want = kAnchorCases[i].expected(screen.canvas.x, screen.canvas.y);
      ExpectRect(boxes[i]->Rect(), want, kAnchorCases[i].name);
      // The canvas starts at the screen's corner, so a place on screen is the canvas rectangle
      // times the scale, with nothing added.
      const UiRect onScreen{want.x * screen.scale, want.y * screen.scale, want.width * screen.scale,
                            want.height * screen.scale};
      ExpectRect(boxes[i]->ScreenRect(), onScreen, kAnchorCases[i].name);
    }
  }
}

// The width ratio is 4/3 and the height ratio 2/3, so on this screen Fit must agree with
// MatchHeight.
TEST(Layout, ScaleModes) {
  const glm::vec2 screen{1440, 1280}, reference{1080, 1920};
  EXPECT_NEAR(Canvas::ScaleFor(screen, reference, CanvasScaleMode::Fit), 2.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(Canvas::ScaleFor(screen, reference, CanvasScaleMode::MatchWidth), 4.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(Canvas::ScaleFor(screen, reference, CanvasScaleMode::MatchHeight), 2.0f / 3.0f, 1e-5f);
  EXPECT_GT(Canvas::ScaleFor({0, 0}, reference, CanvasScaleMode::Fit), 0.0f) << "a zero screen never divides by 0";
}

class LayoutTree : public UiFixture {};

// Offsets are measured from the parent's matching edges: the child starts at 100 + 10 and 200 +
// 20, and is 400 - 10 - 30 = 360 wide and 300 - 20 - 40 = 240 high.
TEST_F(LayoutTree, OffsetsRoundTripAndChildrenFollowTheirParent) {
  SceneObject* panel = Box("Panel", nullptr, {100, 200, 400, 300});
  UiTransform& child = UiTransform::Of(*world.CreateObject("Child", panel));
  child.SetAnchors({0, 0}, {1, 1});
  child.SetOffsets({10, 20}, {-30, -40});
  EXPECT_EQ(child.OffsetMin(), glm::vec2(10, 20));
  EXPECT_EQ(child.OffsetMax(), glm::vec2(-30, -40));
  ui.UpdateLayout();
  ExpectRect(child.Rect(), {110, 220, 360, 240}, "inside the panel");

  // Only the parent is touched; the child has to be worked out again all the same.
  UiTransform::Of(*panel).SetAnchoredPosition({0, 0});
  ui.UpdateLayout();
  ExpectRect(child.Rect(), {10, 20, 360, 240}, "after the panel moved");

  // The update before has already settled everything, so this one must find no work.
  ui.UpdateLayout();
  EXPECT_EQ(ui.LastStats().rectsComputed, 0) << "nothing changed: no rectangle is worked out again";
  child.SetOffsets({0, 0}, {0, 0});
  ui.UpdateLayout();
  EXPECT_EQ(ui.LastStats().rectsComputed, 1) << "only the changed leaf";
}

TEST_F(LayoutTree, ObjectScaleTurnsAroundThePivotForDrawingAndHits) {
  SceneObject* box = Panel("Box", nullptr, {100, 100, 200, 100});
  UiTransform& t = UiTransform::Of(*box);
  t.SetPivot({0.5f, 0.5f});
  // Moving the pivot to the middle would shift the box, so the position changes with it: 100 + 200
  // / 2 and 100 + 100 / 2.
  t.SetAnchoredPosition({200, 150});  // the same rectangle, pivot in the middle
  box->SetLocalScale(2.0f);
  ui.UpdateLayout();
  ExpectRect(t.Rect(), {100, 100, 200, 100}, "layout ignores the pose");
  // Doubled around (200, 150), the box reaches 200 to each side and 100 up and down, hence from
  // (0, 50).
  ExpectRect(t.ScreenRect(), {0, 50, 400, 200}, "drawn twice as big around the centre");
  EXPECT_EQ(ui.HitTest({20, 60}), box) << "hit where it is drawn, outside its layout rectangle";
}

// Each row starts below the one before plus the spacing: 15, then 15 + 50 + 10 = 75, then 75 + 80
// + 10 = 165. The width is the list's 500 less 5 on each side, whatever the row's own 100 says.
TEST_F(LayoutTree, VerticalLayoutStacksActiveChildrenAndFitsItsHeight) {
  SceneObject* list = Box("List", nullptr, {0, 0, 500, 1000});
  VerticalLayout* layout = list->AddComponent<VerticalLayout>();
  layout->SetPadding({5, 15, 5, 15});
  layout->SetSpacing(10);
  layout->SetFitHeight(true);
  const float heights[] = {50, 80, 999, 30};
  std::vector<UiTransform*> rows;
  for (float h : heights) rows.push_back(&UiTransform::Of(*Box("Row", list, {0, 0, 100, h})));
  // The tallest row by far is the one switched off, so counting it by mistake would push the last
  // row far down.
  rows[2]->Object().SetActive(false);
  ui.UpdateLayout();
  ExpectRect(rows[0]->Rect(), {5, 15, 490, 50}, "first row");
  ExpectRect(rows[1]->Rect(), {5, 75, 490, 80}, "second row");
  ExpectRect(rows[3]->Rect(), {5, 165, 490, 30}, "the inactive row takes no room");
  EXPECT_NEAR(UiTransform::Of(*list).Rect().height, 15 + 50 + 10 + 80 + 10 + 30 + 15, 0.01f);

  rows[2]->Object().SetActive(true);
  ui.UpdateLayout();
  EXPECT_NEAR(rows[3]->Rect().y, 165 + 999 + 10, 0.01f) << "activating a row moves the rows below";
}

TEST_F(LayoutTree, VerticalLayoutGivesLabelsTheirTextHeight) {
  SceneObject* list = Box("List", nullptr, {0, 0, 600, 100});
  VerticalLayout* layout = list->AddComponent<VerticalLayout>();
  // Lets the layout replace the boxes' own height of 10 with what the text needs.
  layout->SetControlChildHeight(true);
  layout->SetFitHeight(true);
  Label* one = Box("One", list, {0, 0, 10, 10})->AddComponent<Label>();
  Label* two = Box("Two", list, {0, 0, 10, 10})->AddComponent<Label>();
  one->SetText("one line");
  two->SetText("first<br>second");
  ui.UpdateLayout();
  const float lineHeight = UiTransform::Of(one->Object()).Rect().height;
  // More than the 10 the boxes were made with, so the height must have come from the text; the
  // checks below then use it as the unit.
  EXPECT_GT(lineHeight, 30.0f);
  EXPECT_NEAR(UiTransform::Of(two->Object()).Rect().height, 2 * lineHeight, 0.01f);
  EXPECT_NEAR(UiTransform::Of(*list).Rect().height, 3 * lineHeight, 0.01f);

  one->SetText("a<br>b<br>c");
  ui.UpdateLayout();
  EXPECT_NEAR(UiTransform::Of(two->Object()).Rect().y, 3 * lineHeight, 0.01f) << "new text re-runs the layout";
}

// Three cells and two gaps need 320 and fit into 330, while a fourth would need 430. Seven cells
// therefore fill three rows, and 3 * 100 + 2 * 10 gives the height of 320.
TEST_F(LayoutTree, GridLayoutFillsRowsAndFitsItsHeight) {
  SceneObject* grid = Box("Grid", nullptr, {0, 0, 330, 10});
  GridLayout* layout = grid->AddComponent<GridLayout>();
  layout->SetCellSize({100, 100});
  layout->SetSpacing({10, 10});
  layout->SetFitHeight(true);
  std::vector<UiTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(&UiTransform::Of(*Box("Cell", grid, {0, 0, 1, 1})));
  ui.UpdateLayout();
  EXPECT_EQ(layout->ColumnsAt(330), 3);
  ExpectRect(cells[4]->Rect(), {110, 110, 100, 100}, "fifth cell: second row, second column");
  ExpectRect(cells[6]->Rect(), {0, 220, 100, 100}, "seventh cell starts the third row");
  EXPECT_NEAR(UiTransform::Of(*grid).Rect().height, 320, 0.01f);
}

}  // namespace
}  // namespace engine
