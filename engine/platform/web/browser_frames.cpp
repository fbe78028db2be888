#include "engine/platform/web/browser_frames.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/platform/refresh_pacer.h"

namespace engine {
namespace {

// clang-format off
// Notes any input on the page from now on (capture phase: before the canvas's own handlers).
EM_JS(void, web_frames_listen_input, (), {
  if (Module['islandInputListening']) return;
  Module['islandInputListening'] = true;
  Module['islandInputSeen'] = false;
  const seen = function () { Module['islandInputSeen'] = true; };
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'touchstart', 'touchmove', 'touchend',
                      'mousedown', 'mousemove', 'mouseup', 'wheel', 'keydown', 'keyup', 'paste'])
    window.addEventListener(type, seen, { capture: true, passive: true });
});
// Whether input came since the last call.
EM_JS(int, web_frames_take_input, (), {
  const seen = Module['islandInputSeen'] ? 1 : 0;
  Module['islandInputSeen'] = false;
  return seen;
});
// clang-format on

struct FrameLoop {
  std::function<bool(double)> frame;
  double lastMs = 0.0;  // when the last refresh came; 0: none yet
  RefreshPacer pacer;
};

FrameLoop& Loop() {
  static FrameLoop loop;
  return loop;
}

void OneFrame() {
  FrameLoop& loop = Loop();
  const double now = emscripten_get_now();
  const double refresh = loop.lastMs > 0.0 ? std::max((now - loop.lastMs) / 1000.0, 0.0) : 1.0 / 60.0;
  loop.lastMs = now;
  if (!loop.pacer.Due(refresh, web_frames_take_input() != 0)) return;
  if (loop.frame && loop.frame(std::min(loop.pacer.Elapsed(), 0.25))) return;
  emscripten_cancel_main_loop();
  loop.frame = nullptr;
}

}  // namespace

void RunBrowserFrames(std::function<bool(double realSeconds)> frame) {
  Loop().frame = std::move(frame);
  Loop().lastMs = 0.0;
  web_frames_listen_input();
  // 0 frames per second: the browser's animation frame paces us. No endless loop is faked, so
  // main returns normally.
  emscripten_set_main_loop(&OneFrame, 0, 0);
}

void SetBrowserFrameRate(int framesPerSecond) { Loop().pacer.SetFramesPerSecond(framesPerSecond); }

}  // namespace engine
