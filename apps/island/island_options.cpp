#include "apps/island/island_options.h"

#include <charconv>

namespace island {

namespace {

bool ParseWhole(const std::string& text, int low, int high, int& out) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

const char* IslandUsage() {
  return "usage: island [--fps N] [--save-dir DIR] [--screenshot FILE] [--frames N]\n"
         "              [--headless] [--scene NAME]\n"
         "  --fps N            frame cap (default 60; 0: none)\n"
         "  --save-dir DIR     folder of the save store (default: the user's data folder)\n"
         "  --screenshot FILE  write frame N (--frames, default 1) as PNG, then exit\n"
         "  --frames N         stop after N frames\n"
         "  --headless         draw offscreen, show no window (needs no display)\n"
         "  --scene NAME       start in this scene of the build list (default: render_test; the game: startup)\n";
}

std::optional<IslandOptions> ParseIslandOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  IslandOptions options;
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
    if (flag == "--fps") {
      if (!value(text)) return std::nullopt;
      if (!ParseWhole(text, 0, 1000, options.fps)) {
        error = "--fps takes a whole number from 0 to 1000, not '" + text + "'";
        return std::nullopt;
      }
    } else if (flag == "--frames") {
      if (!value(text)) return std::nullopt;
      if (!ParseWhole(text, 1, 100000000, options.frames)) {
        error = "--frames takes a whole number of 1 or more, not '" + text + "'";
        return std::nullopt;
      }
    } else if (flag == "--save-dir") {
      if (!value(options.saveDir)) return std::nullopt;
    } else if (flag == "--screenshot") {
      if (!value(options.screenshot)) return std::nullopt;
    } else if (flag == "--scene") {
      if (!value(options.scene)) return std::nullopt;
    } else if (flag == "--headless") {
      options.headless = true;
    } else {
      error = "unknown flag '" + flag + "'";
      return std::nullopt;
    }
  }
  if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
  return options;
}


}  // namespace island
