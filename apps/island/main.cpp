// island - the game in a desktop window (720 x 1280 portrait, resizable).
//
// Opens the window and its GL context, builds the game and loads the scene, then runs the
// desktop frame loop: IslandLoop::Frame (events -> World::Step -> draw -> swap), then a wait
// for the frame cap. Closing the window ends it; so do --frames and --screenshot.
// In a browser (scripts/web) the same loop is driven by the page's animation frame instead.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/island/island_loop.h"
#include "apps/island/island_options.h"
#include "engine/platform/window.h"
#if defined(__EMSCRIPTEN__)
#include "engine/platform/web/browser_frames.h"
#endif

int main(int argc, char** argv) {
  std::string error;
  const std::optional<island::IslandOptions> options =
      island::ParseIslandOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "island: %s\n%s", error.c_str(), island::IslandUsage());
    return 2;
  }
#if defined(__EMSCRIPTEN__)
  auto browserLoop = std::make_shared<island::IslandLoop>(*options);
  if (!browserLoop->Open()) return 1;  // logged why
  engine::RunBrowserFrames([browserLoop](double seconds) {
    if (browserLoop->Frame(seconds)) {
      // Idle: the battery's rate, the same rule as the desktop's limiter follows.
      engine::SetBrowserFrameRate(browserLoop->FramesPerSecond());
      return true;
    }
    browserLoop->Close();
    return false;
  });
  return 0;
#else
  island::IslandLoop loop(*options);
  if (!loop.Open()) return 1;  // logged why
  engine::FrameLimiter limiter(options->fps);
  while (loop.Frame(limiter.LastFrameSeconds())) {
    // Idle: the battery's rate. Only on a change: setting it restarts the limiter's rhythm.
    if (loop.FramesPerSecond() != limiter.FramesPerSecond()) limiter.SetFramesPerSecond(loop.FramesPerSecond());
    limiter.Wait();
  }
  return loop.Close();
#endif
}
