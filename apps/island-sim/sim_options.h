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
  std::string iconSheet;     // write every icon in one PNG here
  std::string scene;         // a scene of the build list to start in (name), empty: the first
  std::string uiDump;        // write every active control here at the end (JSON lines)
  int width = 720;           // the screen, pixels: layout, presses and the screenshot
  int height = 1280;
  bool offline = false;      // the device reports no reachability
  double hour = -1.0;        // the location starts at this hour of the day (negative: as authored)
  std::string spawn;         // a scene file whose environment spawners are run and written back
  std::string quality = "default";  // render quality of the screenshot: low, default, high
};

// Parses argv. On a bad flag returns nothing and puts the reason in `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);
const char* SimUsage();

}  // namespace sim
