// Drawing a steady frame allocates nothing: not the 3D pass, not the interface pass, not the
// texture bookkeeping. (The GL driver's own memory is its business: this program's global
// operator new counts only C++ allocations, and the driver's shader compiler has done its
// work in the warm-up frames.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"
#include "tests/engine/render/render_test_scene.h"

// The replacements pair malloc with free on purpose; g++ cannot see that both halves are ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The GL driver's shader compiler allocates with the nothrow forms and frees with the plain
// delete: every form must come from the same malloc, or the sanitizer build sees a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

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
    long drawing = 0;
    for (int frame = 0; frame < 5; ++frame) {
      world.Step(1.0 / 60.0);
      allocations = 0;
      counting = true;
      renderer->RenderFrame(world, size);
      counting = false;
      drawing += allocations;
    }
    EXPECT_EQ(drawing, 0) << "allocations while drawing five steady frames";
  }
  renderer.reset();
}

}  // namespace
}  // namespace engine
