// The test scene drawn headless with the GL renderer (SDL's offscreen driver, no display).
// When no GL context can be had these tests fail: a machine that can't draw must not pass
// the screenshot checks by skipping them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/log/log.h"
#include "engine/render/offscreen_render.h"
#include "engine/render/png_writer.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_test_scene.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{720, 1280};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("island-render-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    if (!std::getenv("ISLAND_KEEP_SHOTS")) std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
};

struct Picture {
  bool Load(const std::string& path) {
    std::string error;
    const bool ok = ReadPng(path, width, height, rgba, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  glm::ivec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

TEST_F(ScreenshotTest, TestSceneIsAPortraitPictureOfTheIsland) {
  World world;
  const LoadResult loaded = testing::LoadRenderTestScene(world);
  ASSERT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors.front());

  const std::string path = (dir_ / "shots" / "scene.png").string();
  ASSERT_TRUE(SaveOffscreenScreenshot(world, kSize, path)) << "no GL here: see the log above";

  Picture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(path, picture.width, picture.height, picture.rgba, error)) << error;
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 1280);

  std::set<uint32_t> colours;
  for (size_t i = 0; i < picture.rgba.size(); i += 4)
    colours.insert(picture.rgba[i] | (picture.rgba[i + 1] << 8) | (picture.rgba[i + 2] << 16));
  EXPECT_GT(colours.size(), 20u) << "the picture is (nearly) one colour";

  // The island's grass fills the middle; the top is open sky.
  const glm::ivec3 middle = picture.At(360, 700);
  EXPECT_GT(middle.g, middle.r) << "not grass in the middle";
  EXPECT_GT(middle.g, middle.b) << "not grass in the middle";
  const glm::ivec3 top = picture.At(360, 2);
  EXPECT_GT(top.b, top.r) << "no sky at the top";
}

TEST_F(ScreenshotTest, ButtonRegionChangesColourWhilePressed) {
  World world;
  const LoadResult loaded = testing::LoadRenderTestScene(world);
  ASSERT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors.front());
  UiSystem& ui = UiSystem::Get(world);
  const std::optional<glm::vec2> centre = ui.ScreenCenter("Hud/Panel/Button");
  ASSERT_TRUE(centre.has_value()) << "the test scene has no button";
  // Left of the caption, inside the button.
  const glm::ivec2 probe(static_cast<int>(centre->x) - 140, static_cast<int>(centre->y));

  auto shoot = [&](const char* name) {
    world.Step(1.0 / 60.0);  // the interface's draw list is rebuilt at the end of a frame
    const std::string path = (dir_ / name).string();
    Picture picture;
    EXPECT_TRUE(SaveOffscreenScreenshot(world, kSize, path));
    picture.Load(path);
    return picture;
  };
  const Picture before = shoot("before.png");
  ASSERT_TRUE(ui.Press("Hud/Panel/Button"));
  const Picture pressed = shoot("pressed.png");
  ASSERT_TRUE(ui.Release("Hud/Panel/Button"));
  const Picture released = shoot("released.png");
  ASSERT_FALSE(before.rgba.empty() || pressed.rgba.empty() || released.rgba.empty());

  const glm::ivec3 normal = before.At(probe.x, probe.y);
  const glm::ivec3 held = pressed.At(probe.x, probe.y);
  EXPECT_GT(normal.r, normal.b) << "the button is not drawn where the layout puts it";
  const glm::ivec3 change = glm::abs(normal - held);
  EXPECT_GT(change.r + change.g + change.b, 60) << "pressing did not change the button's colour";
  EXPECT_EQ(released.At(probe.x, probe.y), normal) << "releasing did not bring the colour back";
  // Only the button changed: the island above it is the same picture.
  EXPECT_EQ(pressed.At(360, 600), before.At(360, 600));
}

}  // namespace
}  // namespace engine
