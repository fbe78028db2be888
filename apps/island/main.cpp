// island - the game in a desktop window (720 x 1280 portrait, resizable).
//
// Opens the window and its GL context, builds the game and loads the scene, then runs the
// desktop frame loop: IslandLoop::Frame (events -> World::Step -> draw -> swap), then a wait
// for the frame cap. Closing the window ends it; so do --frames and --screenshot.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apps/island/island_loop.h"
#include "apps/island/island_options.h"
#include "engine/platform/window.h"

int main(int argc, char** argv) {
  std::string error;
  const std::optional<island::IslandOptions> options =
      island::ParseIslandOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "island: %s\n%s", error.c_str(), island::IslandUsage());
    return 2;
  }
  island::IslandLoop loop(*options);
  if (!loop.Open()) return 1;  // logged why
  engine::FrameLimiter limiter(options->fps);
  while (loop.Frame(limiter.LastFrameSeconds())) limiter.Wait();
  return loop.Close();
}
