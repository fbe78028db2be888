// A canvas with a landscape reference: wide screens are fitted to it (text keeps a readable
// size), objects with a LandscapeLayout move to their landscape places and come back when the
// screen turns tall again; tall screens are laid out exactly as without it. Panels docked at
// a side leave the rest of the screen to the world.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/landscape_layout.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "engine/object/world.h"

namespace engine {
namespace {

bool TryLoadLayout(LandscapeLayout& layout, const char* text) {
  LoadContext context("scenes/landscape.json");
  const nlohmann::json data = nlohmann::json::parse(text);
  Fields fields(data, context, "panel");
  layout.Load(fields);
  return !context.Failed();
}

void LoadLayout(LandscapeLayout& layout, const char* text) { EXPECT_TRUE(TryLoadLayout(layout, text)); }

struct Scene {
  World world;
  UiSystem& ui = UiSystem::Get(world);
  SceneObject* root = world.CreateObject("Canvas");
  Canvas* canvas = root->AddComponent<Canvas>();
  SceneObject* panel = world.CreateObject("Panel", root);
  UiTransform& rect = UiTransform::Of(*panel);

  // The rows panel: across the bottom in portrait, the right column in landscape.
  explicit Scene(bool withLandscape) {
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetAnchoredPosition({0, -48});
    rect.SetSizeDelta({-96, 772});
    if (!withLandscape) return;
    canvas->SetLandscapeReferenceSize({2560, 1440});
    LandscapeLayout* layout = panel->AddComponent<LandscapeLayout>();
    LoadLayout(*layout, R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                            "position": [-48, -48], "size": [984, 772]})");
  }
  UiRect At(glm::vec2 screen) {
    ui.SetScreenSize(screen);
    ui.UpdateLayout();
    return rect.ScreenRect();
  }
};

void ExpectRect(const UiRect& a, const UiRect& b) {
  EXPECT_NEAR(a.x, b.x, 0.01f);
  EXPECT_NEAR(a.y, b.y, 0.01f);
  EXPECT_NEAR(a.width, b.width, 0.01f);
  EXPECT_NEAR(a.height, b.height, 0.01f);
}

TEST(LandscapeLayout, TallScreensAreLaidOutAsWithoutALandscapeReference) {
  for (const glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(1080, 2400), glm::vec2(900, 900)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    Scene plain(false), both(true);
    ExpectRect(both.At(screen), plain.At(screen));
    EXPECT_EQ(both.canvas->Scale(), plain.canvas->Scale());
    EXPECT_FALSE(both.canvas->Landscape());
  }
}

TEST(LandscapeLayout, AWideScreenUsesTheLandscapeReferenceAndTheSidePlace) {
  Scene s(true);
  const UiRect portrait = s.At({720, 1280});
  // 1280 x 720: half a canvas unit a pixel (the portrait reference would give 0.375).
  const UiRect wide = s.At({1280, 720});
  EXPECT_TRUE(s.canvas->Landscape());
  EXPECT_NEAR(s.canvas->Scale(), 0.5f, 1e-5f);
  ExpectRect(wide, UiRect{(2560 - 48 - 984) * 0.5f, (1440 - 48 - 772) * 0.5f, 984 * 0.5f, 772 * 0.5f});
  // Turned back, the panel is where it was.
  ExpectRect(s.At({720, 1280}), portrait);
  EXPECT_FALSE(s.canvas->Landscape());
  EXPECT_EQ(s.rect.SizeDelta(), glm::vec2(-96, 772));
}

TEST(LandscapeLayout, AnObjectMadeWhileLandscapeStartsInItsSidePlace) {
  Scene s(true);
  s.At({1280, 720});
  // As a template is made: the fields are read before the object goes live.
  SceneObject* late = s.world.CreateObject("Late", s.root);
  late->SetActive(false);
  UiTransform& t = UiTransform::Of(*late);
  t.SetAnchors({0, 0}, {0, 0});
  LandscapeLayout* layout = late->AddComponent<LandscapeLayout>();
  LoadLayout(*layout, R"({"position": [10, 20]})");
  late->SetActive(true);
  EXPECT_TRUE(layout->Applied());
  EXPECT_EQ(t.AnchoredPosition(), glm::vec2(10, 20));
  s.At({720, 1280});
  EXPECT_EQ(t.AnchoredPosition(), glm::vec2(0, 0));
}

// The HUD's layout: a top bar across the top, the rows docked at the right in landscape.
struct Docked : Scene {
  SceneObject* bar = world.CreateObject("TopBar", root);
  SceneObject* hidden = world.CreateObject("Hidden", root);

  Docked() : Scene(true) {
    LoadLayout(*panel->GetComponent<LandscapeLayout>(), R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
        "position": [-48, -48], "size": [984, 1000], "viewEdge": "right"})");
    UiTransform& top = UiTransform::Of(*bar);
    top.SetAnchors({0, 0}, {1, 0});
    top.SetPivot({0.5f, 0});
    top.SetAnchoredPosition({0, 48});
    top.SetSizeDelta({-96, 270});
    LoadLayout(*bar->AddComponent<LandscapeLayout>(), R"({"viewEdge": "top"})");
    // An inactive docked panel covers nothing.
    UiTransform::Of(*hidden).SetAnchors({0, 0}, {0, 1});
    UiTransform::Of(*hidden).SetPivot({0, 0.5f});
    LoadLayout(*hidden->AddComponent<LandscapeLayout>(), R"({"size": [900, 0], "viewEdge": "left"})");
    hidden->SetActive(false);
  }
  UiRect Free(glm::vec2 screen) {
    At(screen);
    return LandscapeLayout::FreeArea(world, screen);
  }
};

TEST(LandscapeLayout, DockedPanelsLeaveTheRestOfAWideScreenToTheWorld) {
  Docked d;
  // 1280 x 720, half a pixel a unit: left of the rows (2560 - 48 - 984), below the bar (48 + 270).
  ExpectRect(d.Free({1280, 720}), UiRect{0, 159, 764, 561});
  // A wider phone: the canvas grows sideways, the rows keep their width at the right.
  const float scale = 1080.0f / 1440.0f;
  ExpectRect(d.Free({2400, 1080}), UiRect{0, 318 * scale, 2400 - 1032 * scale, 1080 - 318 * scale});
  // Upright, nothing is docked: the whole screen.
  ExpectRect(d.Free({720, 1280}), UiRect{0, 0, 720, 1280});
  ExpectRect(d.Free({1280, 720}), UiRect{0, 159, 764, 561});
}

TEST(LandscapeLayout, PanelsThatLeaveNothingFreeGiveTheWholeScreenBack) {
  Docked d;
  d.hidden->SetActive(true);
  LoadLayout(*d.hidden->GetComponent<LandscapeLayout>(), R"({"size": [2000, 0], "viewEdge": "left"})");
  ExpectRect(d.Free({1280, 720}), UiRect{0, 0, 1280, 720});
}

TEST(LandscapeLayout, AnUnknownViewEdgeFailsTheLoadAndCoversNothing) {
  Scene s(true);
  LandscapeLayout* layout = s.panel->GetComponent<LandscapeLayout>();
  EXPECT_FALSE(TryLoadLayout(*layout, R"({"size": [984, 772], "viewEdge": "middle"})"));
  EXPECT_EQ(layout->ViewEdge(), LandscapeLayout::Edge::None);
  s.At({1280, 720});
  ExpectRect(LandscapeLayout::FreeArea(s.world, {1280, 720}), UiRect{0, 0, 1280, 720});
}

}  // namespace
}  // namespace engine
