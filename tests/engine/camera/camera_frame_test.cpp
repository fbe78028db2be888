// A camera framed for a part of the screen: the world shows in that part as a screen of its
// shape would show it, the rest of the screen shows more around it, picking goes through the
// same projection, and the whole screen is the plain projection to the bit.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/camera.h"
#include "engine/object/world.h"

namespace engine {
namespace {

struct Framed {
  World world;
  SceneObject* object = world.CreateObject("Camera");
  Camera* camera = object->AddComponent<Camera>();
  Camera* plain = world.CreateObject("Plain")->AddComponent<Camera>();

  Framed() {
    for (Camera* c : {camera, plain}) {
      c->fieldOfView = 58.0f;
      c->fitAspect = 0.5625f;
      c->Object().SetPosition({0, 19, -64});
      c->Object().SetEulerAngles({20, 0, 0});
    }
  }
};

TEST(CameraFrame, TheWholeScreenIsThePlainProjection) {
  Framed f;
  EXPECT_FALSE(f.camera->Framed());
  f.camera->SetFrame({0.2f, 0.1f}, {0.6f, 0.9f});
  EXPECT_TRUE(f.camera->Framed());
  f.camera->SetFrame({0, 0}, {1, 1});
  EXPECT_FALSE(f.camera->Framed());
  for (const float aspect : {720.0f / 1280.0f, 1080.0f / 2400.0f, 1280.0f / 720.0f}) {
    const glm::mat4 expected = glm::perspectiveLH_NO(glm::radians(f.camera->FieldOfViewAt(aspect)), aspect,
                                                     f.camera->nearPlane, f.camera->farPlane);
    EXPECT_EQ(f.camera->Projection(aspect), expected) << aspect;
  }
  // A frame with no room in it, or turned inside out, falls back to the whole screen.
  f.camera->SetFrame({0.5f, 0.2f}, {0.5f, 0.8f});
  EXPECT_FALSE(f.camera->Framed());
  f.camera->SetFrame({0.7f, 0.2f}, {0.3f, 0.8f});
  EXPECT_FALSE(f.camera->Framed());
}

// The frame left of a docked panel and below a top bar on a 1280 x 720 screen, and a frame
// of a tall screen: what a screen of the frame's size shows, the framed camera shows inside
// the frame, shifted to it; the forward ray lands at the frame's middle.
TEST(CameraFrame, PointsShowInTheFrameAsOnAScreenOfItsShape) {
  struct Case {
    glm::vec2 screen, min, max;  // the frame in pixels
  };
  for (const Case c : {Case{{1280, 720}, {0, 159}, {764, 720}}, Case{{720, 1280}, {0, 0}, {720, 700}},
                       Case{{1280, 720}, {300, 0}, {1280, 500}}}) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " frame " << c.min.x << "," << c.min.y);
    Framed f;
    f.camera->SetFrame(c.min / c.screen, c.max / c.screen);
    const glm::vec2 frameSize = c.max - c.min;
    const glm::vec3 ahead = f.object->Position() + f.object->Forward() * 40.0f;
    const glm::vec3 centre = f.camera->WorldToScreen(ahead, c.screen);
    EXPECT_NEAR(centre.x, (c.min.x + c.max.x) * 0.5f, 0.05f);
    EXPECT_NEAR(centre.y, (c.min.y + c.max.y) * 0.5f, 0.05f);
    for (const glm::vec3 point : {glm::vec3(-9, 0, 5), glm::vec3(7, 3, -10), glm::vec3(0, 0, 0)}) {
      const glm::vec3 framed = f.camera->WorldToScreen(point, c.screen);
      const glm::vec3 alone = f.plain->WorldToScreen(point, frameSize);
      EXPECT_NEAR(framed.x, c.min.x + alone.x, 0.05f);
      EXPECT_NEAR(framed.y, c.min.y + alone.y, 0.05f);
      EXPECT_NEAR(framed.z, alone.z, 1e-4f);
      // A tap on the point's pixel picks along the ray through it.
      const Ray ray = f.camera->ScreenPointToRay(glm::vec2(framed), c.screen);
      const glm::vec3 toPoint = glm::normalize(point - ray.origin);
      EXPECT_GT(glm::dot(toPoint, ray.direction), 0.99999f);
    }
  }
}

}  // namespace
}  // namespace engine
