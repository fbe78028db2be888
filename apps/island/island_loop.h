// island_loop.h - one frame of the windowed game, the same on every platform.
//
//   island::IslandLoop loop(options);
//   if (!loop.Open()) return 1;                         // logged why
//   while (loop.Frame(limiter.LastFrameSeconds())) limiter.Wait();   // the desktop's loop
//   return loop.Close();                                // quit hooks, store flushed; exit code
//
// A frame is: events -> World::Step -> draw -> swap. The desktop main loop calls Frame() and
// then waits for the frame cap; a browser calls it from its animation frame instead, with the
// time since the last one. Frame() returns false once the run is over (the window was closed,
// or --frames were drawn, the screenshot taken).
//
// Battery: after ten quiet seconds (no input, no interface animation) the loop asks for the
// player's idle rate ("uq.settings.idlefps", default 20) instead of the full one; the caller
// paces its frames at FramesPerSecond(). A minimised or hidden window steps the world but
// draws nothing. Each change of rate is logged ("Frame rate ...").
#pragma once

#include <cstdint>
#include <memory>

#include "apps/island/island_options.h"
#include "game/app/idle_frame_rate.h"

namespace engine {
class GlRenderer;
class World;
class PointerInput;
class Window;
}  // namespace engine

namespace game {
class GameApp;
}

namespace island {

class IslandLoop {
 public:
  explicit IslandLoop(IslandOptions options);
  ~IslandLoop();
  IslandLoop(const IslandLoop&) = delete;
  IslandLoop& operator=(const IslandLoop&) = delete;

  // The window, its GL context, the renderer and the game with its first scene. False (logged)
  // when any of them can't be had.
  bool Open();
  // One frame of `realSeconds`. False when the run is over; call Close() then.
  bool Frame(double realSeconds);
  // The application's quit. The process exit code: 1 when the asked-for screenshot failed.
  int Close();
  // The rate the next frame should be paced at (idle_frame_rate.h).
  int FramesPerSecond() const { return frameRate_.Rate(); }

 private:
  // Input, animations and the window's visibility this frame -> the rate of the next.
  void PaceFrames(engine::World& world);

  IslandOptions options_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::GlRenderer> renderer_;
  std::unique_ptr<game::GameApp> app_;
  engine::PointerInput* pointers_ = nullptr;  // a service of the app's world
  uint64_t seenSize_ = 0;                     // the window's SizeVersion() last handed on
  int frame_ = 0;                             // frames drawn so far
  int exitCode_ = 0;
  game::IdleFrameRate frameRate_;
  int loggedRate_ = 0;                        // the rate last logged
};

}  // namespace island
