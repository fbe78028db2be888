// Drawing a steady frame allocates nothing: not the 3D pass, not the interface pass, not the
// texture bookkeeping. (The GL driver's own memory is its business: this program's global
// operator new counts only C++ allocations, and the driver's shader compiler has done its
// work in the warm-up frames.)
#include <gtest/gtest.h>

#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "tests/engine/render/render_test_scene.h"
#include "tests/support/allocation_counter.h"


namespace engine {
namespace {

TEST(RenderAllocationTest, SteadyFramesAllocateNothing) {
  const glm::ivec2 size{720, 1280};
  WindowOptions options;
  options.headless = true;
  options.size = size;
  std::unique_ptr<Window> window = OpenWindow(options);
  ASSERT_NE(window, nullptr) << "no headless GL context on this machine";
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(window->Api());
  ASSERT_NE(renderer, nullptr);
  {
    World world;
    ASSERT_TRUE(testing::LoadRenderTestScene(world).ok);
    for (int frame = 0; frame < 3; ++frame) {  // meshes, textures and shaders are made here
      world.Step(1.0 / 60.0);
      renderer->RenderFrame(world, size);
    }
    ASSERT_GT(renderer->Stats().meshDraws, 0);
    ASSERT_GT(renderer->Stats().uiDrawCalls, 0);
    long long drawing = 0;
    for (int frame = 0; frame < 5; ++frame) {
      world.Step(1.0 / 60.0);
      const long long before = support::AllocationCount();
      renderer->RenderFrame(world, size);
      drawing += support::AllocationCount() - before;
    }
    EXPECT_EQ(drawing, 0) << "allocations while drawing five steady frames";
  }
  renderer.reset();
}

}  // namespace
}  // namespace engine
