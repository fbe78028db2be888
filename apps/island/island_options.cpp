/*
 * Turns the windowed game's arguments into an IslandOptions, or into a reason why they can't be
 * used, and holds the help text. The parser takes one flag at a time from engine::Arguments, which
 * also reads the values and keeps any failure. That failure is looked at once, after the loop, so
 * half-filled options never reach the caller.
 */
#include "apps/island/island_options.h"

#include "engine/platform/arguments.h"

namespace island {


// Kept by hand next to the parser: a new flag or a changed default has to be edited here too.
const char* IslandUsage() {
  return "usage: island [--fps N] [--save-dir DIR] [--screenshot FILE] [--frames N]\n"
         "              [--headless] [--scene NAME] [--quality low|default|high] [--developer]\n"
         "  --fps N            frame cap (default 60; 0: none)\n"
         "  --save-dir DIR     folder of the save store (default: the user's data folder)\n"
         "  --screenshot FILE  write frame N (--frames, default 1) as PNG, then exit\n"
         "  --frames N         stop after N frames\n"
         "  --headless         draw offscreen, show no window (needs no display)\n"
         "  --scene NAME       start in this scene of the build list (default: startup, the game; the engine test scene: render_test)\n"
         "  --quality Q        render quality: low (calm sea, no clouds or shadows), default or high;\n"
         "                     kept as the player's graphics setting\n"

         "  --developer        the locations start in developer mode (the developer panel shows)\n";
}

std::optional<IslandOptions> ParseIslandOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  IslandOptions options;
  engine::Arguments arguments(args);
  std::string flag;
  while (arguments.NextFlag(flag)) {
    if (flag == "--fps") {
      arguments.Number(0, 1000, options.fps);
    } else if (flag == "--frames") {
      // Starts at 1 because 0 is the field's own "run until closed" and can't be asked for by
      // flag.
      arguments.Number(1, 100000000, options.frames);
    } else if (flag == "--save-dir") {
      arguments.Value(options.saveDir);
    } else if (flag == "--screenshot") {
      arguments.Value(options.screenshot);
    } else if (flag == "--scene") {
      arguments.Value(options.scene);
    } else if (flag == "--quality") {
      // Matched exactly, so "High" is refused. IslandLoop::Open treats a value other than low or
      // high as the default preset, so a typo would otherwise go unnoticed.
      arguments.Value(options.quality);
      if (options.quality != "low" && options.quality != "default" && options.quality != "high")
        arguments.Fail("--quality wants low, default or high, not '" + options.quality + "'");
    } else if (flag == "--headless") {
      options.headless = true;
    } else if (flag == "--developer") {
      options.developer = true;
    } else {
      arguments.Fail("unknown flag '" + flag + "'");
    }
  }
  if (arguments.Failed()) {
    error = arguments.Error();
    return std::nullopt;
  }
  // Done after the loop so flag order doesn't matter: a screenshot alone gives 1 frame, with
  // "--frames 5" it stays 5. At 0 the loop would never reach the frame that saves the picture.
  if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
  return options;
}

}  // namespace island
