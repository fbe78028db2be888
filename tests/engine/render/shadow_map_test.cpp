// The light's shadow map at the high quality: its view holds what it was fitted to from any
// light direction, a box darkens the ground on its far side from the sun at high and leaves
// the picture at the default quality as it was, and a lit face never shadows itself.
#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/camera.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shadow_map.h"
#include "tests/engine/render/headless_gl_test.h"

namespace engine {
namespace {

TEST(ShadowMapFitTest, TheBoundsFillTheLightsViewFromEveryDirection) {
  const glm::vec3 lower{-16.0f, -2.0f, -12.0f};
  const glm::vec3 upper{18.0f, 6.0f, 15.0f};
  // Low morning sun, the sky's lifted noon, straight down (parallel to the fit's first
  // choice of an axis across the light) and a light from below.
  const glm::vec3 directions[] = {{-0.9f, -0.2f, -0.3f}, {-0.4f, -1.0f, -0.3f},
                                  {0.0f, -1.0f, 0.0f}, {0.3f, 1.0f, 0.1f}};
  for (const glm::vec3& direction : directions) {
    const glm::mat4 light = FitLightToBounds(direction, lower, upper);
    glm::vec3 low(1e9f), high(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 p{corner & 1 ? upper.x : lower.x, corner & 2 ? upper.y : lower.y,
                        corner & 4 ? upper.z : lower.z};
      const glm::vec4 seen = light * glm::vec4(p, 1.0f);
      EXPECT_FLOAT_EQ(seen.w, 1.0f) << "the light's view is parallel";
      low = glm::min(low, glm::vec3(seen));
      high = glm::max(high, glm::vec3(seen));
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(low[axis], -1.0f, 1e-4f) << "axis " << axis << " of " << direction.x;
      EXPECT_NEAR(high[axis], 1.0f, 1e-4f) << "axis " << axis << " of " << direction.x;
    }
    // Depth grows the way the light travels: what the light meets first is nearest.
    const glm::vec3 centre = (lower + upper) * 0.5f;
    const float before = (light * glm::vec4(centre - glm::normalize(direction), 1.0f)).z;
    const float after = (light * glm::vec4(centre + glm::normalize(direction), 1.0f)).z;
    EXPECT_LT(before, after);
  }
}


// A ground slab with a unit box on it, seen from above and in front, lit by a sun that
// travels towards +x: the box's shadow falls on the ground at x > 0.5.
class ShadowMapPictureTest : public HeadlessGlTest<160, 160> {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (HasFatalFailure()) return;
    settings = world.SetService(std::make_unique<RenderSettings>());
    settings->skyColor = settings->fogColor = {0.0f, 0.0f, 0.0f};
    settings->fogEnabled = false;
    settings->ambientColor = glm::vec3(0.25f);
    settings->sunColor = glm::vec3(1.0f);
    settings->sunDirection = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
    SceneObject* cameraObject = world.CreateObject("Camera");
    cameraObject->SetPosition({0.0f, 7.0f, -5.0f});
    cameraObject->LookAt({0.5f, 0.0f, 0.0f});
    camera = cameraObject->AddComponent<Camera>();
    // Both meshes keep their contact shadows off: only the map may darken anything.
    AddBox("Ground", {0.0f, -0.2f, 0.0f}, {20.0f, 0.2f, 20.0f});
    AddBox("Caster", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  }

  void AddBox(const char* name, glm::vec3 position, glm::vec3 size) {
    SceneObject* object = world.CreateObject(name);
    object->SetPosition(position);
    auto* mesh = object->AddComponent<MeshRenderer>();
    MeshRecipe recipe = DefaultRecipe(MeshShape::Box);
    recipe.size = size;
    mesh->SetRecipe(recipe);
    mesh->castShadow = false;
  }

  std::vector<uint8_t> Draw(RenderQuality quality) {
    settings->quality = quality;
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(renderer_->RenderToPixels(world, kSize, rgba));
    return rgba;
  }
  // The brightness (red + green + blue) where the world point lands in the picture.
  int BrightnessAt(const std::vector<uint8_t>& rgba, const glm::vec3& point) const {
    const float aspect = static_cast<float>(kSize.x) / static_cast<float>(kSize.y);
    const glm::vec4 clip = camera->Projection(aspect) * camera->View() * glm::vec4(point, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(kSize.x));
    const int y = static_cast<int>((ndc.y * 0.5f + 0.5f) * static_cast<float>(kSize.y));  // GL rows
    if (x < 0 || x >= kSize.x || y < 0 || y >= kSize.y) {
      ADD_FAILURE() << "off the picture";
      return -1;
    }
    const size_t i = (static_cast<size_t>(y) * kSize.x + static_cast<size_t>(x)) * 4;
    return rgba[i] + rgba[i + 1] + rgba[i + 2];
  }

  World world;
  RenderSettings* settings = nullptr;
  Camera* camera = nullptr;
};


TEST_F(ShadowMapPictureTest, TheBoxDarkensTheGroundAwayFromTheSunAtHighOnly) {
  const std::vector<uint8_t> low = Draw(RenderQuality::Low);
  const std::vector<uint8_t> normal = Draw(RenderQuality::Default);
  const std::vector<uint8_t> high = Draw(RenderQuality::High);
  const std::vector<uint8_t> normalAgain = Draw(RenderQuality::Default);
  EXPECT_EQ(normal, normalAgain) << "the high quality's pass must leave the default as it was";

  const struct {
    const char* where;
    glm::vec3 point;
    bool shadowed;  // at high
  } places[] = {
      {"the ground behind the box from the sun", {1.05f, 0.0f, 0.0f}, true},
      {"the ground a little further", {1.3f, 0.0f, 0.25f}, true},
      {"the ground on the sun's side", {-1.2f, 0.0f, 0.0f}, false},
      {"the ground beside the shadow", {1.0f, 0.0f, -1.2f}, false},
      {"the open ground further off", {-2.5f, 0.0f, 1.5f}, false},
      {"the box's top, facing the sun", {0.0f, 1.0f, 0.0f}, false},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    const int before = BrightnessAt(normal, place.point);
    const int after = BrightnessAt(high, place.point);
    EXPECT_EQ(BrightnessAt(low, place.point), before) << "no contact shadow is in play here";
    if (place.shadowed) {
      // The sun is most of the light here: its loss must show plainly.
      EXPECT_LT(after, before * 2 / 3);
    } else {
      EXPECT_NEAR(after, before, 6) << "a lit face must not shadow itself";
    }
  }
}

TEST_F(ShadowMapPictureTest, TheShadowTurnsWithTheSun) {
  // The sun travelling towards -x throws the box's shadow to the other side.
  settings->sunDirection = glm::normalize(glm::vec3(-1.0f, -1.0f, 0.0f));
  const std::vector<uint8_t> normal = Draw(RenderQuality::Default);
  const std::vector<uint8_t> high = Draw(RenderQuality::High);
  EXPECT_LT(BrightnessAt(high, {-1.05f, 0.0f, 0.0f}),
            BrightnessAt(normal, {-1.05f, 0.0f, 0.0f}) * 2 / 3);
  EXPECT_NEAR(BrightnessAt(high, {1.05f, 0.0f, 0.0f}), BrightnessAt(normal, {1.05f, 0.0f, 0.0f}), 6);
}

}  // namespace
}  // namespace engine
