#include "apps/island-sim/sim_options.h"

#include <cstdio>

#include "engine/platform/arguments.h"

namespace sim {

const char* SimUsage() {
  return "usage: island-sim [--seconds N] [--fps F] [--save-dir DIR] [--seed N] [--report FILE|-]\n"
         "                  [--bot] [--screenshot FILE] [--script FILE] [--scene NAME]\n"
         "                  [--offline] [--size WxH] [--quality low|default|high] [--hour H]\n"
         "  --seconds N        simulated seconds to run (default 10)\n"
         "  --fps F            simulated frames per second (default 60)\n"
         "  --save-dir DIR     folder of the save store (default: the user's data folder)\n"
         "  --seed N           seed of the random draws (default 1)\n"
         "  --report FILE|-    write a JSON report at the end ('-': standard output)\n"
         "  --bot              a player that taps the coin button and buys upgrades\n"
         "  --screenshot FILE  render the last frame offscreen and write it as PNG\n"
         "  --script FILE      pointer presses by control name (lines: <seconds> <control path>)\n"
         "  --scene NAME       start in this scene of the build list instead of the first\n"
         "  --offline          the device reports no network (ads never load)\n"
         "  --size WxH         the screenshot's size in pixels (default 720x1280)\n"
         "  --quality Q        render quality of the screenshot: low, default or high\n"
         "  --hour H           set the sky to this hour (0..24) just before the screenshot\n";
}

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
  engine::Arguments arguments(args);
  std::string flag;
  while (arguments.NextFlag(flag)) {
    if (flag == "--seconds") {
      arguments.Number(0.0, 1e7, options.seconds);
    } else if (flag == "--fps") {
      arguments.Number(1.0, 1000.0, options.fps);
    } else if (flag == "--seed") {
      double seed = 0;
      if (arguments.Number(0.0, 4294967295.0, seed, true)) options.seed = static_cast<uint32_t>(seed);
    } else if (flag == "--save-dir") {
      arguments.Value(options.saveDir);
    } else if (flag == "--report") {
      arguments.Value(options.report);
    } else if (flag == "--screenshot") {
      arguments.Value(options.screenshot);
    } else if (flag == "--script") {
      arguments.Value(options.script);
    } else if (flag == "--scene") {
      arguments.Value(options.scene);
    } else if (flag == "--size") {
      std::string size;
      if (arguments.Value(size)) {
        int width = 0, height = 0;
        char x = 0, extra = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &extra) == 3 &&
            (x == 'x' || x == 'X') && width > 0 && height > 0 && width <= 8192 && height <= 8192) {
          options.width = width;
          options.height = height;
        } else {
          arguments.Fail("--size wants WxH, e.g. 720x1280, not '" + size + "'");
        }
      }
    } else if (flag == "--quality") {
      arguments.Value(options.quality);
      if (options.quality != "low" && options.quality != "default" && options.quality != "high")
        arguments.Fail("--quality wants low, default or high, not '" + options.quality + "'");
    } else if (flag == "--hour") {
      arguments.Number(0.0, 24.0, options.hour);
    } else if (flag == "--offline") {
      options.offline = true;
    } else if (flag == "--bot") {
      options.bot = true;
    } else {
      arguments.Fail("unknown flag '" + flag + "'");
    }
  }
  if (arguments.Failed()) {
    error = arguments.Error();
    return std::nullopt;
  }
  return options;
}

}  // namespace sim
