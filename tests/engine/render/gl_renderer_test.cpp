// The GL renderer on a headless context: UI commands (clip, blending, textures and their
// uploads, canvas scaling) and the 3D pass (sky, culling, tint). Without a GL context these
// fail: the renderer can't be checked by skipping.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/camera/camera.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/ui/draw_list.h"
#include "tests/engine/render/headless_gl_test.h"
#include "tests/support/draw_list_quads.h"

namespace engine {
namespace {


constexpr glm::ivec2 kSize{64, 96};

class GlRendererTest : public HeadlessGlTest<kSize.x, kSize.y> {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (HasFatalFailure()) return;
    RenderSettings* settings = world.SetService(std::make_unique<RenderSettings>());
    settings->skyColor = {0.0f, 0.0f, 0.0f};
    renderer_->SetUiDrawList(&list);
    list.canvasSize = glm::vec2(kSize);
  }
  void TearDown() override {
    if (renderer_) renderer_->SetUiDrawList(nullptr);
  }

  // Draws and returns the pixel at (x, y), counted from the top-left.
  void Draw() { ASSERT_TRUE(renderer_->RenderToPixels(world, kSize, pixels)); }
  glm::ivec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(kSize.y - 1 - y) * kSize.x + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  // A quad in canvas pixels with one texture, as its own command.
  void Quad(glm::vec4 rect, uint32_t color, uint32_t texture = 0,
            glm::vec4 clip = {0, 0, 1e9f, 1e9f}) {
    const uint32_t first = static_cast<uint32_t>(list.indices.size());
    support::AppendRect(list, {rect.x, rect.y}, {rect.x + rect.z, rect.y + rect.w}, color);
    list.commands.push_back({texture, first, 6, clip});
  }

  World world;
  UiDrawList list;
  std::vector<uint8_t> pixels;
};


void ExpectColor(glm::ivec3 actual, glm::ivec3 expected, const char* where) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(actual[c], expected[c], 2) << where << " channel " << c;
}

TEST_F(GlRendererTest, UiClipAndStraightAlpha) {
  Quad({0, 0, 64, 96}, PackColor({1, 0, 0, 1}), 0, {8, 16, 24, 32});  // clipped red
  Quad({0, 0, 16, 96}, PackColor({0, 0, 1, 0.5f}));                    // half-transparent blue
  Draw();
  EXPECT_EQ(renderer_->Stats().uiDrawCalls, 2);
  ExpectColor(At(20, 30), {255, 0, 0}, "inside the clip");
  ExpectColor(At(40, 30), {0, 0, 0}, "right of the clip");
  ExpectColor(At(20, 10), {0, 0, 0}, "above the clip");
  ExpectColor(At(20, 50), {0, 0, 0}, "below the clip");
  ExpectColor(At(10, 30), {128, 0, 128}, "blue over red");
  ExpectColor(At(4, 4), {0, 0, 128}, "blue over the sky");
}

TEST_F(GlRendererTest, TexturesUploadWhenTheirVersionChanges) {
  UiTexture coverage;
  coverage.id = 7;
  coverage.width = 1;
  coverage.height = 1;
  coverage.alphaOnly = true;  // one byte: coverage, drawn white with that alpha
  coverage.pixels = {64};
  coverage.version = 1;
  UiTexture picture;
  picture.id = 8;
  picture.width = 1;
  picture.height = 1;
  picture.pixels = {0, 255, 0, 255};
  picture.version = 1;
  list.textures = {&coverage, &picture};
  Quad({0, 0, 32, 96}, PackColor({1, 1, 1, 1}), 7);
  Quad({32, 0, 32, 96}, PackColor({1, 1, 1, 0.5f}), 8);  // tint alpha times texel
  Draw();
  ExpectColor(At(10, 10), {64, 64, 64}, "coverage 64");
  ExpectColor(At(50, 10), {0, 128, 0}, "green at half alpha");

  coverage.pixels = {255};  // changed without a new version: the old upload stays
  Draw();
  ExpectColor(At(10, 10), {64, 64, 64}, "same version");
  coverage.version = 2;
  Draw();
  ExpectColor(At(10, 10), {255, 255, 255}, "new version");

  // A texture of the wrong size is not uploaded (drawn as the last good copy, never read
  // past its pixels).
  coverage.pixels.clear();
  coverage.version = 3;
  Draw();
  ExpectColor(At(10, 10), {255, 255, 255}, "broken texture");
}

TEST_F(GlRendererTest, CanvasIsStretchedOverTheFramebuffer) {
  list.canvasSize = glm::vec2(kSize) * 0.5f;
  Quad({0, 0, 16, 24}, PackColor({0, 1, 0, 1}), 0, {0, 0, 16, 24});
  Draw();
  ExpectColor(At(30, 45), {0, 255, 0}, "inside the stretched quad");
  ExpectColor(At(34, 50), {0, 0, 0}, "outside it");
}

TEST_F(GlRendererTest, SkyMeshesTintAndCulling) {
  RenderSettings* settings = world.FindService<RenderSettings>();
  settings->skyColor = {0.0f, 0.0f, 1.0f};
  settings->fogColor = settings->skyColor;  // horizon and zenith alike: the sky is flat blue
  settings->fogEnabled = false;
  settings->quality = RenderQuality::Low;   // no clouds drifting into the corner
  // Only the sun, shining the way the camera looks: the faces towards the camera are fully
  // lit and those facing away are black, so drawing the wrong side would show.
  settings->ambientColor = glm::vec3(0.0f);
  settings->sunColor = glm::vec3(1.0f);
  settings->sunIntensity = 1.0f;
  settings->sunDirection = {0.0f, 0.0f, 1.0f};

  SceneObject* cameraObject = world.CreateObject("Camera");
  cameraObject->SetPosition({0, 0, -10});
  cameraObject->AddComponent<Camera>();
  auto addBox = [&](const char* name, glm::vec3 position) {
    SceneObject* object = world.CreateObject(name);
    object->SetPosition(position);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetRecipe(DefaultRecipe(MeshShape::Box));
    renderer->tint = {1.0f, 0.0f, 0.0f, 1.0f};
    return object;
  };
  addBox("Seen", {0, -0.5f, 0});       // a unit box straight ahead
  addBox("Behind", {0, -0.5f, -30});   // behind the camera
  addBox("Aside", {500, 0, 0});        // far to the right
  Draw();
  EXPECT_EQ(renderer_->Stats().meshDraws, 1);
  EXPECT_EQ(renderer_->Stats().culled, 2);
  ExpectColor(At(32, 48), {255, 0, 0}, "the box");
  ExpectColor(At(2, 2), {0, 0, 255}, "the sky");

  // From the other side, with the sun turned too.
  cameraObject->SetPosition({0, 0, 10});
  cameraObject->SetEulerAngles({0, 180, 0});
  settings->sunDirection = {0.0f, 0.0f, -1.0f};
  Draw();
  ExpectColor(At(32, 48), {255, 0, 0}, "the box from behind");
}

// One coverage command holding solid shapes (kSolidUv) and textured ones: the renderer draws
// the solid ones apart, and the picture must still be painted in the list's order.
TEST_F(GlRendererTest, SolidAndTexturedShapesOfOneCommandKeepTheirOrder) {
  UiTexture coverage;
  coverage.id = 7;
  coverage.width = 1;
  coverage.height = 1;
  coverage.alphaOnly = true;
  coverage.pixels = {255};
  coverage.version = 1;
  list.textures = {&coverage};
  const auto shape = [&](glm::vec4 rect, uint32_t color, bool solid) {
    const glm::vec2 uv = solid ? kSolidUv : glm::vec2(0.5f);
    support::AppendRect(list, {rect.x, rect.y}, {rect.x + rect.z, rect.y + rect.w}, color, uv, uv);
  };
  shape({0, 0, 64, 96}, PackColor({1, 0, 0, 1}), true);      // a solid red panel
  shape({0, 0, 32, 96}, PackColor({0, 0, 1, 1}), false);     // blue "text" over its left half
  shape({0, 0, 16, 48}, PackColor({0, 1, 0, 1}), true);      // a solid green badge over that
  shape({0, 0, 8, 24}, PackColor({1, 1, 1, 0.5f}), false);   // and half-white "text" on top
  list.commands.push_back({7, 0, static_cast<uint32_t>(list.indices.size()), {0, 0, 1e9f, 1e9f}});
  Draw();
  ExpectColor(At(50, 80), {255, 0, 0}, "the panel");
  ExpectColor(At(24, 80), {0, 0, 255}, "text over the panel");
  ExpectColor(At(12, 40), {0, 255, 0}, "the badge over the text");
  ExpectColor(At(4, 10), {128, 255, 128}, "half-white over the badge");
}

// Under the interface's opaque solid shapes the 3D scene is left out (a depth mask drawn
// first); nothing else may change: not where a clip cuts the shape, not under translucent
// shapes, nor under textured ones whose texels decide what shows.
TEST_F(GlRendererTest, InterfaceMaskLeavesThePictureAsItWas) {
  RenderSettings* settings = world.FindService<RenderSettings>();
  settings->skyColor = settings->fogColor = {0.0f, 0.0f, 1.0f};
  settings->quality = RenderQuality::Low;
  settings->sunDirection = {0.0f, 0.0f, 1.0f};
  SceneObject* cameraObject = world.CreateObject("Camera");
  cameraObject->SetPosition({0, 0, -10});
  cameraObject->AddComponent<Camera>();
  SceneObject* box = world.CreateObject("Box");
  box->SetPosition({0, -3, 0});
  box->SetLocalScale(glm::vec3(6.0f));
  box->AddComponent<MeshRenderer>()->SetRecipe(DefaultRecipe(MeshShape::Box));

  UiTexture coverage;  // one empty texel: a glyph's transparent surround
  coverage.id = 7;
  coverage.width = 1;
  coverage.height = 1;
  coverage.alphaOnly = true;
  coverage.pixels = {0};
  coverage.version = 1;
  UiTexture picture;   // one see-through RGBA texel: an icon's transparent surround
  picture.id = 8;
  picture.width = 1;
  picture.height = 1;
  picture.pixels = {255, 255, 255, 0};
  picture.version = 1;
  list.textures = {&coverage, &picture};
  const uint32_t opaque = PackColor({0.2f, 0.3f, 0.4f, 1.0f});
  Quad({0, 0, 64, 16}, opaque);                                      // a panel over the sky
  Quad({0, 30, 64, 20}, opaque, 0, {0, 30, 20, 20});                 // clipped to its left third
  Quad({0, 54, 64, 10}, PackColor({1, 1, 1, 0.5f}));                 // translucent
  Quad({0, 66, 32, 10}, opaque, 7);                                  // coverage, texel empty
  Quad({32, 66, 32, 10}, opaque, 8);                                 // picture, texel clear
  const size_t solidCommand = list.commands.size();
  Quad({0, 80, 64, 16}, opaque, 7);                                  // coverage, but solid
  for (size_t v = solidCommand * 4; v < list.vertices.size(); ++v) list.vertices[v].uv = kSolidUv;

  settings->maskUnderInterface = false;
  Draw();
  const std::vector<uint8_t> unmasked = pixels;
  EXPECT_EQ(renderer_->Stats().maskTriangles, 0);
  settings->maskUnderInterface = true;
  Draw();
  EXPECT_EQ(renderer_->Stats().maskTriangles, 6) << "the panel, the clipped quad and the solid one";
  size_t differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != unmasked[i];
  EXPECT_EQ(differing, 0u);
  // The box really stands behind the shapes that must not mask it.
  EXPECT_NE(At(40, 40), glm::ivec3(0, 0, 255)) << "the box beside the clip, not the sky";
  EXPECT_NE(At(16, 71), glm::ivec3(0, 0, 255)) << "the box under the empty glyph";
  EXPECT_NE(At(48, 71), glm::ivec3(0, 0, 255)) << "the box under the clear icon";
}

// Meshes that keep still are drawn from shared batches; what hides, moves or changes colour
// must show so at once, and whatever moves never waits in a batch.
class StaticBatchTest : public GlRendererTest {
 protected:
  void SetUp() override {
    GlRendererTest::SetUp();
    RenderSettings* settings = world.FindService<RenderSettings>();
    settings->skyColor = settings->fogColor = {0.0f, 0.0f, 1.0f};
    settings->fogEnabled = false;
    settings->quality = RenderQuality::Low;
    settings->ambientColor = glm::vec3(0.0f);
    settings->sunColor = glm::vec3(1.0f);
    settings->sunIntensity = 1.0f;
    settings->sunDirection = {0.0f, 0.0f, 1.0f};
    SceneObject* cameraObject = world.CreateObject("Camera");
    cameraObject->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<Camera>();
  }
  SceneObject* AddBox(const char* name, glm::vec3 position) {
    SceneObject* object = world.CreateObject(name);
    object->SetPosition(position);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetRecipe(DefaultRecipe(MeshShape::Box));
    renderer->tint = {1.0f, 0.0f, 0.0f, 1.0f};
    return object;
  }
  // The pixel (from the top-left) where a world point shows.
  glm::ivec2 PixelOf(glm::vec3 point) const {
    const float aspect = static_cast<float>(kSize.x) / static_cast<float>(kSize.y);
    const glm::vec4 clip = camera->Projection(aspect) * camera->View() * glm::vec4(point, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kSize.x),
            static_cast<int>((0.5f - ndc.y * 0.5f) * kSize.y)};
  }
  glm::ivec3 Seen(glm::vec3 point) const {
    const glm::ivec2 pixel = PixelOf(point);
    return At(pixel.x, pixel.y);
  }
  // Frames enough for still meshes to join their batches, a walker moving all along.
  void Settle(SceneObject* walker) {
    for (int frame = 0; frame < 40; ++frame) {
      walker->SetPosition({0.0f, 1.5f + 0.01f * static_cast<float>(frame % 7), 0.0f});
      Draw();
    }
  }
  Camera* camera = nullptr;
};

TEST_F(StaticBatchTest, BatchesFollowWhatIsShownMovedAndTinted) {
  const glm::vec3 left{-2.0f, -0.5f, 0.0f}, middle{0.0f, -0.5f, 0.0f}, right{2.0f, -0.5f, 0.0f};
  const glm::vec3 up(0.0f, 0.5f, 0.0f);  // a box's middle above its base
  SceneObject* a = AddBox("Left", left);
  SceneObject* b = AddBox("Middle", middle);
  AddBox("Right", right);
  SceneObject* walker = AddBox("Walker", {0.0f, 1.5f, 0.0f});
  walker->SetLocalScale(glm::vec3(0.5f));
  Settle(walker);
  EXPECT_EQ(renderer_->Stats().meshDraws, 4);
  EXPECT_EQ(renderer_->Stats().batched, 3) << "the three still boxes, not the walker";
  EXPECT_LT(renderer_->Stats().meshDrawCalls, 4);
  for (const glm::vec3& base : {left, middle, right})
    ExpectColor(Seen(base + up), {255, 0, 0}, "a batched box");

  struct Step {
    const char* what;
    std::function<void()> change;
    glm::vec3 redAt, skyAt;
    int batched;  // right after the change
  };
  const Step steps[] = {
      {"a stage hidden leaves its batch", [&] { b->SetActive(false); }, left + up, middle + up, 2},
      {"shown again it is back at once", [&] { b->SetActive(true); }, middle + up, {0, 3, 0}, 3},
      {"moved, it is drawn where it went", [&] { a->SetPosition(left + glm::vec3(0, 2, 0)); },
       left + glm::vec3(0, 2.5f, 0), left + up, 2},
  };
  for (const Step& step : steps) {
    step.change();
    walker->SetPosition({0.0f, 1.6f, 0.0f});
    Draw();
    SCOPED_TRACE(step.what);
    ExpectColor(Seen(step.redAt), {255, 0, 0}, "drawn");
    ExpectColor(Seen(step.skyAt), {0, 0, 255}, "not drawn");
    EXPECT_EQ(renderer_->Stats().batched, step.batched);
  }

  // A new tint shows in the very frame it is set, batched or not.
  b->GetComponent<MeshRenderer>()->tint = {0.0f, 1.0f, 0.0f, 1.0f};
  Draw();
  ExpectColor(Seen(middle + up), {0, 255, 0}, "tinted green");
  ExpectColor(Seen(right + up), {255, 0, 0}, "its neighbour keeps red");

  // A box made later joins once it has kept still, and stays drawn throughout.
  const glm::vec3 late{0.0f, -2.5f, 0.0f};
  AddBox("Late", late);
  Draw();
  ExpectColor(Seen(late + up), {255, 0, 0}, "a new box, drawn on its own");
  const int batchedBefore = renderer_->Stats().batched;
  Settle(walker);
  ExpectColor(Seen(late + up), {255, 0, 0}, "the new box, batched");
  EXPECT_GT(renderer_->Stats().batched, batchedBefore);
  EXPECT_EQ(renderer_->Stats().meshDraws, 5);

  // Batches turned off: the same picture, every mesh on its own.
  world.FindService<RenderSettings>()->staticBatches = false;
  Draw();
  EXPECT_EQ(renderer_->Stats().batched, 0);
  EXPECT_EQ(renderer_->Stats().meshDrawCalls, 5);
  ExpectColor(Seen(late + up), {255, 0, 0}, "the new box, alone");
  ExpectColor(Seen(right + up), {255, 0, 0}, "the right box, alone");
}

TEST(NullRendererTest, DrawsNothingAndRefusesScreenshots) {
  World world;
  NullRenderer renderer;
  renderer.RenderFrame(world, kSize);
  EXPECT_EQ(renderer.Stats().meshDraws, 0);
  LogCapture log;
  EXPECT_FALSE(renderer.SaveScreenshot("nowhere.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Screenshot \"nowhere.png\" not written"));
  EXPECT_FALSE(std::filesystem::exists("nowhere.png"));
}

TEST_F(GlRendererTest, ScreenshotBeforeAnyFrameFailsWithALogLine) {
  std::unique_ptr<GlRenderer> fresh = GlRenderer::Create(window_->Api());
  ASSERT_NE(fresh, nullptr);
  LogCapture log;
  EXPECT_FALSE(fresh->SaveScreenshot("never.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no frame was drawn yet"));
  // And a path that can't be written is a failure, not a crash.
  fresh->RenderFrame(world, kSize);
  EXPECT_FALSE(fresh->SaveScreenshot("/proc/no/such/place/shot.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "shot.png\" not written"));
}

// Where a driver has no GLES, the window asks for GL 3.3 core and the renderer uses the
// matching shader preamble; the picture is the same.
TEST(GlDesktopFallback, DrawsTheSameWithGl33Core) {
  WindowOptions options;
  options.headless = true;
  options.size = kSize;
  options.desktopGlOnly = true;
  std::unique_ptr<Window> window = OpenWindow(options);
  ASSERT_NE(window, nullptr) << "no GL 3.3 core context on this machine";
  EXPECT_EQ(window->Api(), GlApi::Core33);
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(window->Api());
  ASSERT_NE(renderer, nullptr);

  World world;
  world.SetService(std::make_unique<RenderSettings>())->skyColor = {0.0f, 0.0f, 0.0f};
  UiDrawList list;
  list.canvasSize = glm::vec2(kSize);
  list.vertices = {{{0, 0}, {0, 0}, PackColor({1, 1, 0, 1})},
                   {{32, 0}, {1, 0}, PackColor({1, 1, 0, 1})},
                   {{32, 96}, {1, 1}, PackColor({1, 1, 0, 1})}};
  list.indices = {0, 1, 2};
  list.commands.push_back({0, 0, 3, {0, 0, 1e9f, 1e9f}});
  renderer->SetUiDrawList(&list);
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(renderer->RenderToPixels(world, kSize, pixels));
  const size_t topRight = (static_cast<size_t>(kSize.y - 1 - 2) * kSize.x + 30) * 4;
  const size_t bottomLeft = (static_cast<size_t>(2) * kSize.x + 2) * 4;
  EXPECT_EQ(pixels[topRight], 255);
  EXPECT_EQ(pixels[topRight + 1], 255);
  EXPECT_EQ(pixels[bottomLeft], 0);
}

}  // namespace
}  // namespace engine
