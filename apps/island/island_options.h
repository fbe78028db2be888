// island_options.h - the command line of the windowed game.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace island {

struct IslandOptions {
  int fps = 60;              // frame cap; 0: uncapped
  std::string saveDir;       // empty: the user's data folder for the game
  std::string screenshot;    // write a PNG of frame `frames` (default 1) and exit
  int frames = 0;            // stop after this many frames (0: run until closed)
  bool headless = false;     // no window on screen (SDL's offscreen driver)
  std::string scene;         // a scene of the build list to start in (default: the test scene)
  std::string quality;       // render quality: low, default or high; empty: the player's setting
  bool developer = false;    // the locations start in developer mode
};

// Parses the arguments after the program name. On a bad flag returns nothing and puts the
// reason in `error`.
std::optional<IslandOptions> ParseIslandOptions(const std::vector<std::string>& args,
                                                std::string& error);
const char* IslandUsage();

}  // namespace island
