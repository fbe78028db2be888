// renderer.h - what draws a frame: the GL renderer in a window, the null renderer headless.
//
//   std::unique_ptr<engine::Renderer> renderer = engine::GlRenderer::Create(window->Api());
//   ...each frame, after world.Step(dt):
//   renderer->RenderFrame(world, window->DrawableSize());  // then window->SwapBuffers()
//   renderer->SaveScreenshot("shot.png");                   // the same frame, as a PNG
//
// A frame is: clear to the sky colour, the MeshRenderers of the world's MeshLibrary seen by
// the first active Camera, lit by the world's RenderSettings (a default one when the world
// has none), then the UI draw list on top. The UI list is the one handed to SetUiDrawList,
// or else a UiDrawList service of the world, or else the draw list of the world's UiSystem;
// none means no UI.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class World;
struct UiDrawList;

struct RenderStats {
  int meshDraws = 0;     // MeshRenderers drawn last frame (on their own or in a batch)
  int batched = 0;       // of those, drawn as part of a static batch
  int meshDrawCalls = 0; // 3D draw calls for them (a batch is one)
  int batchBuilds = 0;   // static batches made again last frame
  int culled = 0;        // MeshRenderers outside the camera's view, skipped
  int uiDrawCalls = 0;   // UI draw commands issued
  int triangles = 0;     // 3D and UI triangles together
  int maskTriangles = 0; // opaque interface triangles the 3D scene was told to leave out
  glm::ivec2 renderSize{0};  // the 3D picture's pixels (smaller than the window at a reduced resolution)
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Draws the world into the window's back buffer of `framebufferSize` pixels.
  virtual void RenderFrame(World& world, glm::ivec2 framebufferSize) = 0;

  // Draws the last frame again (the same world, which must still exist, and the same UI
  // list) into an offscreen buffer of the same size and writes it as an RGB PNG, top row
  // first. False with an error line when there is nothing to draw, the buffer can't be made
  // or the file can't be written.
  virtual bool SaveScreenshot(const std::string& path) = 0;

  // A UI list to draw instead of the world's UiDrawList service (null: use the service).
  virtual void SetUiDrawList(const UiDrawList* list) = 0;

  virtual const RenderStats& Stats() const = 0;
};

// Draws nothing and costs nothing: the headless runs and the tests of game logic.
class NullRenderer final : public Renderer {
 public:
  void RenderFrame(World&, glm::ivec2) override {}
  // Always false: there is no picture (logs why).
  bool SaveScreenshot(const std::string& path) override;
  void SetUiDrawList(const UiDrawList*) override {}
  const RenderStats& Stats() const override { return stats_; }

 private:
  RenderStats stats_;
};

}  // namespace engine
