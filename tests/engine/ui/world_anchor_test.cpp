// A control that follows the screen position of a 3D point, and interfaces read from scenes.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine {
namespace {

// Checks that a control follows a projected 3D point, and that JSON scene text builds a working
// interface. The anchor tests set a point, a target or a projection function, run a world step so
// that the anchor can move its marker, and then compare the marker's screen position with the
// expected pixel. The scene tests fill a registry with the UI components, give it to a loader
// together with the world, and load the text. They then read the results through the UI system by
// object path, or the error messages through a log capture.
class WorldAnchors : public test::UiFixture {
 protected:
  // The screen is two thirds of the canvas reference, so canvas units and pixels differ and a
  // mix-up shows. Its centre is (360, 640).
  WorldAnchors() : UiFixture({720.0f, 1280.0f}) {
    camera = world.CreateObject("Camera")->AddComponent<Camera>();
    marker = Panel("Marker", nullptr, {0, 0, 80, 40});
    UiTransform::Of(*marker).SetPivot({0.5f, 1.0f});  // the marker stands on the point
    anchor = marker->AddComponent<WorldAnchor>();
  }
  // WorldToScreen also returns a third component, which is dropped here because only the pixel
  // position is compared.
  glm::vec2 Projected(const glm::vec3& p) const { return glm::vec2(camera->WorldToScreen(p, ui.ScreenSize())); }

  Camera* camera = nullptr;
  SceneObject* marker = nullptr;
  WorldAnchor* anchor = nullptr;
};

TEST_F(WorldAnchors, TheControlFollowsTheProjectedPoint) {
  // The camera has not been moved, and a point on its forward axis projects to the middle of the
  // screen at any distance.
  anchor->SetWorldPoint({0, 0, 10});
  world.Step(0.016);
  const UiTransform& t = UiTransform::Of(*marker);
  EXPECT_NEAR(t.ScreenPosition().x, 360, 0.05f);
  EXPECT_NEAR(t.ScreenPosition().y, 640, 0.05f);

  SceneObject* house = world.CreateObject("House");
  house->SetPosition({3, 2, 20});
  // The target takes over from the fixed point set above. The offset is added in world space: (3,
  // 2, 20) plus (0, 1, 0) is (3, 3, 20).
  anchor->SetTarget(house);
  anchor->SetWorldOffset({0, 1, 0});
  world.Step(0.016);
  const glm::vec2 want = Projected({3, 3, 20});
  EXPECT_NEAR(t.ScreenPosition().x, want.x, 0.05f);
  EXPECT_NEAR(t.ScreenPosition().y, want.y, 0.05f);
  // The house is to the right of the axis and above it. Screen y grows downwards, so above means a
  // smaller y; these two checks do not depend on the exact projection.
  EXPECT_GT(want.x, 360.0f);
  EXPECT_LT(want.y, 640.0f);

  // The point is now 2 units to the camera's right instead of 3, so it must come closer to the
  // middle.
  camera->Object().SetPosition({1, 0, 0});  // the camera pans: the marker slides the other way
  world.Step(0.016);
  EXPECT_NEAR(t.ScreenPosition().x, Projected({3, 3, 20}).x, 0.05f);
  EXPECT_LT(t.ScreenPosition().x, want.x);
}

TEST_F(WorldAnchors, APointBehindTheCameraHidesTheControl) {
  // Behind the camera on its axis. A bare projection could still give a pixel on the screen for
  // such a point, so the anchor has to hide the marker.
  anchor->SetWorldPoint({0, 0, -10});
  world.Step(0.016);
  EXPECT_TRUE(anchor->IsBehind());
  EXPECT_FALSE(ui.IsVisible("Marker"));
  // A hidden marker must not catch clicks either, even at the spot where it would stand.
  EXPECT_EQ(ui.HitTest({360, 640}), nullptr);
  anchor->SetWorldPoint({0, 0, 10});
  world.Step(0.016);
  EXPECT_TRUE(ui.IsVisible("Marker"));
  // The pivot is at the bottom centre, so the marker stands above y = 640. Its height of 40 canvas
  // units is about 27 pixels, which puts 630 well inside it.
  EXPECT_EQ(ui.HitTest({360, 630}), marker);
}

TEST_F(WorldAnchors, AProjectionFunctionReplacesTheCamera) {
  // Uses x and y directly as pixels and ignores the screen size. The third component is a positive
  // depth, so the point counts as in front.
  anchor->SetProjection([](const glm::vec3& p, glm::vec2) { return glm::vec3(p.x, p.y, 1.0f); });
  anchor->SetWorldPoint({100, 200, 0});
  anchor->SetScreenOffset({0, -30});  // canvas units
  world.Step(0.016);
  EXPECT_NEAR(UiTransform::Of(*marker).ScreenPosition().x, 100, 0.05f);
  // The point is in pixels but the offset is in canvas units, so only the offset is scaled: 200 -
  // 30 * 2/3 = 180.
  EXPECT_NEAR(UiTransform::Of(*marker).ScreenPosition().y, 200 - 30 * canvas->Scale(), 0.05f);
}

// ---- scenes ------------------------------------------------------------------------------

TEST(UiScene, AnInterfaceIsAuthoredInASceneFile) {
  World world;
  UiSystem& ui = UiSystem::Get(world);
  ComponentRegistry registry;
  // The loader finds component types by name in this registry, so it has to be filled before any
  // text is loaded.
  RegisterUiComponents(registry);
  SceneLoader loader(world, registry);
  // The slider names its fill by the id of an object that comes later in the text, as its own
  // child, so the reference can only be resolved once that child exists.
  const LoadResult result = loader.LoadText(R"({ "name": "Hud", "objects": [
    { "id": "canvas", "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "id": "panel", "name": "Panel", "components": [
          { "type": "UiTransform", "anchor": "stretchBottom", "size": [0, 300] },
          { "type": "Image", "color": "#202830", "cornerRadius": 24 },
          { "type": "OpacityGroup", "alpha": 0.9 } ],
        "children": [
          { "id": "title", "name": "Title", "components": [
              { "type": "UiTransform", "anchor": "stretchTop", "size": [-40, 80], "position": [0, 20] },
              { "type": "Label", "text": "<b>Island</b>", "fontSize": 48, "alignment": "Center" } ] },
          { "id": "speed", "name": "Speed", "components": [
              { "type": "UiTransform", "anchor": "bottomLeft", "position": [40, -40], "size": [500, 40] },
              { "type": "Image" },
              { "type": "Slider", "min": 1, "max": 5, "value": 9, "wholeNumbers": true, "fill": "fill" } ],
            "children": [ { "id": "fill", "name": "Fill", "components": [ { "type": "Image", "color": "#40C040" } ] } ] },
          { "id": "buy", "name": "Buy", "components": [
              { "type": "UiTransform", "anchor": "right", "position": [-40, 0], "size": [240, 100] },
              { "type": "Image", "color": "#E0A020" },
              { "type": "Button" } ] } ] } ] } ] })",
                                            "scenes/hud.json");
  ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
  // One step lays out the interface, which the rectangle checks and the click below depend on.
  world.Step(0.016);
  // Paths are built from object names, not ids, and the text comes back as authored, tags
  // included.
  EXPECT_EQ(ui.TextOf("Canvas/Panel/Title"), "<b>Island</b>");
  auto* slider = ui.FindControl<Slider>("Canvas/Panel/Speed");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->Value(), 5.0f) << "the authored value is clamped";
  EXPECT_EQ(slider->FillImage(), ui.FindControl<Image>("Canvas/Panel/Speed/Fill"));
  const UiTransform* panel = UiTransform::Find(*ui.FindUiObject("Canvas/Panel"));
  // The panel is stretched along the bottom edge: its height of 300 puts the top at 1620, and a
  // size of 0 across adds nothing to the full width of 1080.
  EXPECT_NEAR(panel->Rect().y, 1920 - 300, 0.01f);
  EXPECT_NEAR(panel->Rect().width, 1080, 0.01f);
  int clicks = 0;
  ui.FindControl<Button>("Canvas/Panel/Buy")->onClick.Subscribe([&] { ++clicks; });
  // The click goes through the UI system by path, so it also shows that the loaded button can be
  // reached and is wired to its signal.
  EXPECT_TRUE(ui.Click("Canvas/Panel/Buy"));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ui.DrawList().commands.empty());
}

TEST(UiScene, BadFieldsNameTheProblem) {
  World world;
  ComponentRegistry registry;
  RegisterUiComponents(registry);
  SceneLoader loader(world, registry);
  // Must exist before the load, because the messages are logged while the text is being read.
  LogCapture log;
  // Two objects each have one bad value. Both must be reported, so the loader may not stop at the
  // first.
  const LoadResult result = loader.LoadText(R"({ "name": "Bad", "objects": [
    { "id": "a", "components": [ { "type": "Label", "alignment": "Sideways" } ] },
    { "id": "b", "components": [ { "type": "UiTransform", "anchor": "nowhere" } ] } ] })",
                                            "scenes/bad.json");
  EXPECT_FALSE(result);
  // The quotes are part of the search, so the message has to name the field itself and not just
  // contain the word.
  EXPECT_TRUE(log.Contains("\"alignment\""));
  EXPECT_TRUE(log.Contains("\"anchor\""));
}

}  // namespace
}  // namespace engine
