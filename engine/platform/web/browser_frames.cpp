#include "engine/platform/web/browser_frames.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace engine {
namespace {

struct FrameLoop {
  std::function<bool(double)> frame;
  double lastMs = 0.0;  // when the last frame started; 0: none yet
};

FrameLoop& Loop() {
  static FrameLoop loop;
  return loop;
}

void OneFrame() {
  FrameLoop& loop = Loop();
  const double now = emscripten_get_now();
  const double seconds = loop.lastMs > 0.0 ? std::clamp((now - loop.lastMs) / 1000.0, 0.0, 0.25) : 1.0 / 60.0;
  loop.lastMs = now;
  if (loop.frame && loop.frame(seconds)) return;
  emscripten_cancel_main_loop();
  loop.frame = nullptr;
}

}  // namespace

void RunBrowserFrames(std::function<bool(double realSeconds)> frame) {
  Loop().frame = std::move(frame);
  Loop().lastMs = 0.0;
  // 0 frames per second: the browser's animation frame paces us. No endless loop is faked, so
  // main returns normally.
  emscripten_set_main_loop(&OneFrame, 0, 0);
}

}  // namespace engine
