// sim_options.h - the command line of island-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SimOptions {
  double seconds = 10.0;     // simulated seconds
  double fps = 60.0;         // simulated frames per second
  std::string saveDir;       // empty: the user's data folder for the game
  uint32_t seed = 1;
  std::string report;        // empty: none; "-": standard output
  bool bot = false;          // a player that taps and buys
  std::string screenshot;    // write a PNG of the last frame here
  std::string script;        // pointer presses by control name, one per line
  std::string scene;         // a scene of the build list to start in (name), empty: the first
  bool offline = false;      // the device reports no reachability
  int width = 720;           // screenshot size in pixels
  int height = 1280;
  std::string quality = "default";  // render quality of the screenshot: low, default, high
  double hour = -1.0;        // the sky's hour for the screenshot (negative: as the run left it)
};

// Parses argv. On a bad flag returns nothing and puts the reason in `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);
const char* SimUsage();

}  // namespace sim
