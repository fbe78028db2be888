// window.h - the window the game draws into, and the frame cap.
//
//   engine::WindowOptions options;                    // 720 x 1280 portrait, resizable
//   auto window = engine::OpenWindow(options);        // null (logged) when none can be had
//   engine::FrameLimiter limiter(60);
//   while (!window->CloseRequested()) {
//     input.Clear();
//     window->PollEvents(input, &world);              // pointers, typing, focus, quit, size
//     world.Step(limiter.LastFrameSeconds());
//     renderer->RenderFrame(world, window->DrawableSize());
//     window->SwapBuffers();
//     limiter.Wait();
//   }
//
// Window is the small interface a web build implements again; the desktop one is SDL2 with
// a GLES 3.0 context (GL 3.3 core where the driver has no GLES). With options.headless the
// SDL offscreen video driver is used: an EGL context on Mesa's software renderer, no display
// server needed, nothing shown; screenshots still work.
//
// Pointer positions and DrawableSize() are framebuffer pixels, which is what the renderer and
// the UI draw list use; on a high-density screen they are larger than the window's points.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/platform/input.h"
#include "engine/platform/gl_api.h"

namespace engine {

class World;

struct WindowOptions {
  std::string title = "Island";
  glm::ivec2 size{720, 1280};   // window points
  bool resizable = true;
  bool headless = false;        // SDL's offscreen driver: works with no display
  bool vsync = false;           // off: the FrameLimiter paces frames
  bool desktopGlOnly = false;   // skip GLES and ask for GL 3.3 core straight away
};

class Window {
 public:
  virtual ~Window() = default;

  // Reads every pending event. Pointer events go into `pointers` (appended, in order). Focus
  // changes reach world->NotifyFocus, a close request world->NotifyQuit (once), and a return
  // to the foreground world->NotifyResume, when a world is given. Losing focus also ends
  // every held press with an Up. While a text field owns the world's TextInput
  // (text_input.h) the platform's text input is on (a phone shows its keyboard) and typed
  // text and editing keys go there; otherwise it is off.
  virtual void PollEvents(PointerInput& pointers, World* world) = 0;
  // The user asked to close the window (or the system to quit).
  virtual bool CloseRequested() const = 0;
  virtual void RequestClose() = 0;

  virtual glm::ivec2 DrawableSize() const = 0;
  // Bumped each time DrawableSize() changes, so callers can notice a resize cheaply.
  virtual uint64_t SizeVersion() const = 0;
  virtual bool Focused() const = 0;
  // The window can be seen: not minimised, not hidden by the system. An offscreen (headless)
  // window counts as seen, so its screenshots are drawn.
  virtual bool Visible() const { return true; }

  virtual void SwapBuffers() = 0;
  // Makes this window's GL context the current one (when another window took it).
  virtual void MakeCurrent() = 0;
  // Which GL the context is (the renderer picks its shader preamble from it).
  virtual GlApi Api() const = 0;
};

// Opens the desktop (SDL2) window and makes its GL context current. Null with an error line
// naming the cause when SDL, the window or every kind of GL context fails.
std::unique_ptr<Window> OpenWindow(const WindowOptions& options);

// Paces the frame loop: Wait() sleeps until the next frame is due. The schedule keeps a
// steady rhythm (a frame that ran short waits longer), but after a stall of more than a
// frame it starts afresh from now instead of rushing to catch up.
class FrameLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameLimiter(int framesPerSecond = 60) { SetFramesPerSecond(framesPerSecond); }

  // 0 or less: no cap (Wait only measures).
  void SetFramesPerSecond(int framesPerSecond);
  int FramesPerSecond() const { return framesPerSecond_; }

  // How long to wait at `now` for the next frame, and moves the schedule on (the sleep is
  // the caller's). Wait() is this with the real clock and a real sleep.
  Clock::duration Schedule(Clock::time_point now);
  void Wait();

  // Real seconds between the last two Wait() calls (the frame's length, for World::Step),
  // at most a quarter of a second so a stall never makes one giant step.
  double LastFrameSeconds() const { return lastFrameSeconds_; }

 private:
  int framesPerSecond_ = 60;
  Clock::duration period_{};
  Clock::time_point nextFrame_{};   // when the next frame is due; epoch: not started
  Clock::time_point lastWake_{};
  double lastFrameSeconds_ = 1.0 / 60.0;
};

}  // namespace engine
