// sim_options.h - the command line of island-sim.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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
  std::string quality;       // render quality of the screenshot: low, default, high (empty: the settings')
  bool fresh = false;        // a first-time player: an empty save folder, the tutorial on
  bool developer = false;    // the locations start in developer mode
  double away = 0.0;         // seconds the player was away before this run (negative: the
                             // device clock is that far behind)
  // Settings written to the store before the first scene ("quality=0", "language=German"),
  // in order; checked when applied (a bad one is logged and left out).
  std::vector<std::string> settings;
  std::string exportFile;    // write the save line here at the end of the run
  std::string importFile;    // read a save line from here before the first scene
  std::string balance;       // a folder for the balance report (the bot through every location)
  double balanceMinutes = 240.0;  // simulated minutes at most in each location of that report
};

// Parses argv. On a bad flag returns nothing and puts the reason in `error`.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);
const char* SimUsage();

// The run's UTC wall clock: the real time the run began, plus `away`, plus the real seconds
// the run has simulated so far (`simulatedSeconds`, the world clock's real time), so an hour
// of simulated play is an hour on every timer. Each run starts again from the real time.
std::function<std::chrono::system_clock::time_point()> MakeRunWallClock(
    std::chrono::system_clock::time_point realStart, double away, std::function<double()> simulatedSeconds);

}  // namespace sim
