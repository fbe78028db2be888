#include "apps/island-sim/sim_options.h"

#include <charconv>
#include <cmath>

namespace sim {
namespace {

bool ParseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

const char* SimUsage() {
  return "usage: island-sim [--seconds N] [--fps F] [--save-dir DIR] [--seed N] [--report FILE|-]\n"
         "                  [--bot] [--screenshot FILE] [--script FILE] [--scene NAME]\n"
         "  --seconds N        simulated seconds to run (default 10)\n"
         "  --fps F            simulated frames per second (default 60)\n"
         "  --save-dir DIR     folder of the save store (default: the user's data folder)\n"
         "  --seed N           seed of the random draws (default 1)\n"
         "  --report FILE|-    write a JSON report at the end ('-': standard output)\n"
         "  --bot              a player that taps the coin button and buys upgrades\n"
         "  --screenshot FILE  render the last frame offscreen and write it as PNG\n"
         "  --script FILE      pointer presses by control name (lines: <seconds> <control path>)\n"
         "  --scene NAME       start in this scene of the build list instead of the first\n";
}

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = flag + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (flag == "--seconds" || flag == "--fps" || flag == "--seed") {
      if (!value(text)) return std::nullopt;
      double number = 0;
      if (!ParseNumber(text, number)) {
        error = flag + " takes a number, not '" + text + "'";
        return std::nullopt;
      }
      if (flag == "--seconds") {
        if (number < 0 || number > 1e7) {
          error = "--seconds must be between 0 and 10000000";
          return std::nullopt;
        }
        options.seconds = number;
      } else if (flag == "--fps") {
        if (number < 1 || number > 1000) {
          error = "--fps must be between 1 and 1000";
          return std::nullopt;
        }
        options.fps = number;
      } else {
        if (number < 0 || number > 4294967295.0 || number != std::floor(number)) {
          error = "--seed takes a whole number from 0 to 4294967295";
          return std::nullopt;
        }
        options.seed = static_cast<uint32_t>(number);
      }
    } else if (flag == "--save-dir") {
      if (!value(options.saveDir)) return std::nullopt;
    } else if (flag == "--report") {
      if (!value(options.report)) return std::nullopt;
    } else if (flag == "--screenshot") {
      if (!value(options.screenshot)) return std::nullopt;
    } else if (flag == "--script") {
      if (!value(options.script)) return std::nullopt;
    } else if (flag == "--scene") {
      if (!value(options.scene)) return std::nullopt;
    } else if (flag == "--bot") {
      options.bot = true;
    } else {
      error = "unknown flag '" + flag + "'";
      return std::nullopt;
    }
  }
  return options;
}


}  // namespace sim
