// Location 1 grown in full, with its HUD, on a screen held sideways and upright: sideways the
// island sits whole in the part of the screen the docked rows, the side buttons and the top
// bar leave free, and
// a point the camera flies to lands in the middle of that part; upright the camera keeps its
// plain projection; a window turned from one to the other frames again.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "bench/full_location.h"
#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/landscape_layout.h"
#include "engine/ui/ui_system.h"
#include "game/world/camera_controller.h"

namespace {

using bench::kFrame;

struct Box {
  glm::vec2 min{std::numeric_limits<float>::max()};
  glm::vec2 max{std::numeric_limits<float>::lowest()};
};

class Framing : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_TRUE(bench::LoadFullLocation(app));
    controller = game::CameraController::Instance();
    ASSERT_NE(controller, nullptr);
    camera = app.World().FindFirst<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    // Back where a session starts (the settling frames may have flown to a level-up).
    camera->Object().SetPosition(controller->StartPosition());
    camera->Object().SetEulerAngles(controller->StartRotation());
  }
  void TearDown() override { engine::Log::SetStandardErrorEnabled(true); }

  void Resize(glm::vec2 screen) {
    app.GetDevice().SetScreenSize(glm::ivec2(screen));
    engine::UiSystem::Get(app.World()).SetScreenSize(screen);
    for (int i = 0; i < 3; ++i) app.Frame(kFrame);
  }
  engine::UiRect Free(glm::vec2 screen) { return engine::LandscapeLayout::FreeArea(app.World(), screen); }

  // The island's ground (the meshes too big to stand on it, the sea aside) on screen.
  Box IslandOnScreen(glm::vec2 screen) {
    std::vector<engine::MeshRenderer*> renderers;
    app.World().FindAll(renderers);
    Box box;
    int grounds = 0;
    for (engine::MeshRenderer* renderer : renderers) {
      const engine::Mesh* mesh = renderer->water ? nullptr : renderer->Resolve();
      if (!mesh || mesh->data.vertices.empty()) continue;
      const glm::mat4 model = renderer->Object().LocalToWorld();
      const float scale = glm::length(glm::mat3(model)[0]);
      if (glm::length(mesh->data.boundsMax - mesh->data.boundsMin) * 0.5f * scale <= 6.0f) continue;
      ++grounds;
      for (const engine::MeshVertex& vertex : mesh->data.vertices) {
        const glm::vec3 shown = camera->WorldToScreen(glm::vec3(model * glm::vec4(vertex.position, 1.0f)), screen);
        box.min = glm::min(box.min, glm::vec2(shown));
        box.max = glm::max(box.max, glm::vec2(shown));
      }
    }
    EXPECT_GT(grounds, 0);
    return box;
  }

  game::GameApp app{game::GameAppOptions{}};
  game::CameraController* controller = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(Framing, SidewaysTheIslandSitsWholeBetweenThePanels) {
  for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    Resize(screen);
    const engine::UiRect free = Free(screen);
    // The rows take the right part, the side buttons the left and the bar the top.
    ASSERT_LT(free.x + free.width, screen.x * 0.75f);
    ASSERT_GT(free.x, 0.0f);
    ASSERT_GT(free.y, 0.0f);
    EXPECT_TRUE(camera->Framed());
    const Box island = IslandOnScreen(screen);
    EXPECT_GE(island.min.x, free.x);
    EXPECT_LE(island.max.x, free.x + free.width);
    EXPECT_GE(island.min.y, free.y);
    EXPECT_LE(island.max.y, free.y + free.height);
    // And it is not lost in the sea: the frame keeps the vertical view, so the island is
    // about as wide as the free part is tall.
    EXPECT_GT(island.max.x - island.min.x, free.height * 0.6f);
  }
}

TEST_F(Framing, UprightTheProjectionIsThePlainOneAndTurningFramesAgain) {
  for (const glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(1080, 2400), glm::vec2(1280, 720),
                                 glm::vec2(720, 1280)}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    Resize(screen);
    const bool wide = screen.x > screen.y;
    EXPECT_EQ(camera->Framed(), wide);
    if (wide) continue;
    const float aspect = screen.x / screen.y;
    EXPECT_EQ(camera->Projection(aspect), glm::perspectiveLH_NO(glm::radians(camera->FieldOfViewAt(aspect)), aspect,
                                                                camera->nearPlane, camera->farPlane));
  }
}

// A flight to a point (a group that levels up, a chest) ends with the point in the middle of
// the free part sideways, and at the authored height of the whole screen upright.
TEST_F(Framing, AFocusedPointLandsInTheFreePart) {
  const glm::vec3 point{4, 1, 6};
  const float distance = 42.0f;
  for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(720, 1280)}) {
    Resize(screen);
    const engine::UiRect free = Free(screen);
    for (const bool zoom : {true, false}) {
      SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << (zoom ? " zoom" : " simple"));
      camera->Object().SetPosition(controller->FramedPosition(point, distance, zoom));
      camera->Object().SetEulerAngles(controller->StartRotation());
      const float fieldOfView = camera->fieldOfView;
      if (zoom) camera->fieldOfView = game::CameraController::kZoomFieldOfView;
      const glm::vec3 shown = camera->WorldToScreen(point, screen);
      camera->fieldOfView = fieldOfView;
      const glm::vec2 expected = screen.x > screen.y ? free.Center()
                                                     : glm::vec2(screen.x * 0.5f, screen.y * controller->viewCenter);
      EXPECT_NEAR(shown.x, expected.x, 0.5f);
      EXPECT_NEAR(shown.y, expected.y, 0.5f);
    }
  }
}

}  // namespace
