// headless_gl_test.h - a test fixture whose suite shares one headless GL window and renderer.
//
//   class MyTest : public engine::HeadlessGlTest<64, 96> {
//    protected:
//     void SetUp() override {
//       HeadlessGlTest::SetUp();  // fails the test when there is no GL context
//       ...
//     }
//   };
//
// Without a GL context the tests fail rather than skip: the renderer can't be checked by
// skipping it.
#pragma once

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "engine/platform/window.h"
#include "engine/render/gl_renderer.h"

namespace engine {

template <int Width, int Height>
class HeadlessGlTest : public ::testing::Test {
 protected:
  static constexpr glm::ivec2 kSize{Width, Height};

  static void SetUpTestSuite() {
    WindowOptions options;
    options.headless = true;
    options.size = kSize;
    window_ = OpenWindow(options).release();
    if (window_) renderer_ = GlRenderer::Create(window_->Api()).release();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "no headless GL context on this machine";
    ASSERT_NE(renderer_, nullptr) << "the renderer's shaders did not build";
    window_->MakeCurrent();
  }

  static inline Window* window_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
};

}  // namespace engine
