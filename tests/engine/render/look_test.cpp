// The world's look: the same scene at the same time draws the same picture, the waves move
// with time, the quality presets turn features off, and the sky's colour eases through the
// day and night change without a visible jump. Pictures come from the GL renderer headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/offscreen_render.h"
#include "engine/render/render_settings.h"
#include "engine/sky/sky.h"
#include "tests/engine/render/render_test_scene.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{360, 640};

// The render test scene with the location's sea and a sky at `hour`, stepped to `seconds`.
struct LookScene {
  World world;
  explicit LookScene(double seconds, float hour = 13.5f,
                     RenderQuality quality = RenderQuality::Default) {
    const LoadResult loaded = testing::LoadRenderTestScene(world);
    EXPECT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors.front());
    SceneObject* sea = world.CreateObject("LookSea");
    sea->SetLocalPosition({0.0f, -0.02f, 0.0f});
    auto* water = sea->AddComponent<MeshRenderer>();
    water->SetDescription({{"mesh", "sea"}});
    water->water = true;
    water->castShadow = false;
    world.CreateObject("LookSky")->AddComponent<Sky>()->SetHour(hour);
    RenderSettings::Of(world).quality = quality;
    const int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
  }
  std::vector<uint8_t> Picture() {
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(RenderOffscreen(world, kSize, rgba)) << "no GL here: see the log above";
    return rgba;
  }
};

size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t differing = 0;
  for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
    if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
  return differing;
}

TEST(LookTest, SameSceneAndTimeDrawTheSamePictureAndTheSeaMovesWithTime) {
  const std::vector<uint8_t> first = LookScene(2.5).Picture();
  const std::vector<uint8_t> again = LookScene(2.5).Picture();
  ASSERT_EQ(first.size(), static_cast<size_t>(kSize.x * kSize.y * 4));
  EXPECT_EQ(DifferingPixels(first, again), 0u) << "the same time must give the same picture";

  const std::vector<uint8_t> later = LookScene(4.0).Picture();
  EXPECT_GT(DifferingPixels(first, later), static_cast<size_t>(kSize.x * kSize.y / 50))
      << "the waves and clouds should have moved";

  // Low quality: a calm sea and no clouds, so time changes nothing on screen.
  const std::vector<uint8_t> calm = LookScene(2.5, 13.5f, RenderQuality::Low).Picture();
  const std::vector<uint8_t> calmLater = LookScene(4.0, 13.5f, RenderQuality::Low).Picture();
  EXPECT_EQ(DifferingPixels(calm, calmLater), 0u);
  EXPECT_GT(DifferingPixels(first, calm), 0u) << "low quality should draw less";
}

// The shadow map is drawn from the same scene each time: the high quality is as repeatable
// as the default, and it does draw something the default doesn't.
TEST(LookTest, HighQualityDrawsTheSamePictureForTheSameSceneAndTime) {
  const std::vector<uint8_t> first = LookScene(2.5, 13.5f, RenderQuality::High).Picture();
  const std::vector<uint8_t> again = LookScene(2.5, 13.5f, RenderQuality::High).Picture();
  ASSERT_EQ(first.size(), static_cast<size_t>(kSize.x * kSize.y * 4));
  EXPECT_EQ(DifferingPixels(first, again), 0u);
  EXPECT_GT(DifferingPixels(first, LookScene(2.5).Picture()), 0u) << "high draws the shadow map";
}

TEST(LookTest, QualityPresetsNameWhatTheyDraw) {
  const struct {
    const char* name;
    RenderQuality quality;
    bool waves, clouds, shadows, shadowMap;
  } cases[] = {{"low", RenderQuality::Low, false, false, false, false},
               {"default", RenderQuality::Default, true, true, true, false},
               {"high", RenderQuality::High, true, true, true, true}};
  for (const auto& c : cases) {
    RenderQuality parsed = RenderQuality::High;
    ASSERT_TRUE(ParseRenderQuality(c.name, parsed)) << c.name;
    EXPECT_EQ(parsed, c.quality);
    EXPECT_STREQ(RenderQualityName(parsed), c.name);
    const QualityFeatures features = FeaturesOf(parsed);
    EXPECT_EQ(features.waves, c.waves) << c.name;
    EXPECT_EQ(features.clouds, c.clouds) << c.name;
    EXPECT_EQ(features.shadows, c.shadows) << c.name;
    EXPECT_EQ(features.shadowMap, c.shadowMap) << c.name;
  }
  RenderQuality untouched = RenderQuality::High;
  EXPECT_FALSE(ParseRenderQuality("ultra", untouched));
  EXPECT_EQ(untouched, RenderQuality::High);
}

// The day and night change turns the sky in 1.5 s to night and 1 s to day; at 60 frames a
// second no colour of the sky may step by more than a small amount from one frame to the next.
TEST(LookTest, SkyColourHasNoJumpAcrossTheDayNightChange) {
  const struct {
    float from, to, seconds;
  } changes[] = {{13.5f, 24.0f, 1.5f}, {0.0f, 13.5f, 1.0f}};
  for (const auto& change : changes) {
    World world;
    Sky* sky = world.CreateObject("Sky")->AddComponent<Sky>();
    world.Step(1.0 / 60.0);
    sky->SetHour(change.from);
    const auto display = [&] {
      const RenderSettings& s = RenderSettings::Of(world);
      return std::vector<glm::vec3>{LinearToSrgb(s.skyColor), LinearToSrgb(s.fogColor),
                                    LinearToSrgb(s.ambientColor)};
    };
    std::vector<glm::vec3> previous = display();
    sky->TransitionOver(change.to, change.seconds);
    float largest = 0.0f;
    int frames = 0;
    while (sky->IsTransitioning() && frames < 600) {
      world.Step(1.0 / 60.0);
      ++frames;
      const std::vector<glm::vec3> now = display();
      for (size_t i = 0; i < now.size(); ++i) {
        const glm::vec3 step = glm::abs(now[i] - previous[i]);
        largest = std::max({largest, step.r, step.g, step.b});
      }
      previous = now;
    }
    EXPECT_LE(frames, static_cast<int>(std::ceil(change.seconds * 60.0f)) + 1)
        << "the sky must reach its hour before the cycle checks it";
    EXPECT_NEAR(sky->Hour(), WrapHour(change.to), 1e-3f);
    EXPECT_LT(largest, 0.06f) << "from " << change.from << " to " << change.to;
  }
}

}  // namespace
}  // namespace engine
