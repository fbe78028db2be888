/*
 * Turns the command line into one SimOptions value and builds the wall clock that a run reads.
 * ParseSimOptions takes flags from engine::Arguments one by one; that object also gathers
 * failures, so the branches mostly ignore results and a single check after the loop decides
 * between the options and an error. MakeRunWallClock stands apart from the parsing: its caller
 * hands it the parsed `away` and a source of simulated seconds.
 */
#include "apps/island-sim/sim_options.h"

#include <charconv>
#include <string_view>
#include <cstdio>

#include "engine/platform/arguments.h"

namespace sim {
namespace {

// Splits at the first 'x', so "720x1280" gives 720 and 1280, while "720x1280x2" fails because
// "1280x2" isn't a number to its end. The width may already be written when the height is refused;
// the caller then fails the whole parse, so a half-read size doesn't get out.
bool ReadSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto read = [](std::string_view digits, int& out) {
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    // An empty half or a number too big for an int comes back as an error code; the pointer check
    // refuses trailing characters such as "720px".
    return ec == std::errc() && ptr == digits.data() + digits.size() && out >= 16 && out <= 8192;
  };
  const std::string_view all = text;
  return read(all.substr(0, x), width) && read(all.substr(x + 1), height);
}

}  // namespace

// Nothing ties this text to the parser: a flag, range or default changed in ParseSimOptions or
// SimOptions has to be changed here by hand. The result is a string literal, so the caller must
// not free it.
const char* SimUsage() {
  return "usage: island-sim [--seconds N] [--fps F] [--save-dir DIR] [--seed N] [--report FILE|-]\n"
         "                  [--bot] [--screenshot FILE] [--script FILE] [--scene NAME] [--ui-dump FILE]\n"
         "                  [--size WxH] [--offline] [--icon-sheet FILE] [--hour H] [--spawn SCENE]\n"
         "                  [--quality low|default|high] [--away SECONDS] [--set KEY=VALUE]... [--fresh]\n"
         "                  [--export FILE] [--import FILE] [--developer]\n"
         "                  [--balance DIR [--balance-minutes M]]\n"
         "  --seconds N        simulated seconds to run (default 10)\n"
         "  --fps F            simulated frames per second (default 60)\n"
         "  --save-dir DIR     folder of the save store (default: the user's data folder)\n"
         "  --seed N           seed of the random draws (default 1)\n"
         "  --report FILE|-    write a JSON report at the end ('-': standard output)\n"
         "  --bot              a player that plays through the interface (taps, buys, ads, travel)\n"
         "  --screenshot FILE  render the last frame offscreen and write it as PNG\n"
         "  --script FILE      pointer presses by control path, one a line:\n"
         "                     <seconds> <control path>  or  <seconds> hold <seconds> <control path>\n"
         "                     or  <seconds> type <field path> <text>  ({Enter}, {Backspace}... for keys)\n"
         "  --scene NAME       start in this scene of the build list instead of the first\n"
         "  --ui-dump FILE     at the end, every active control as JSON lines (path, kind, text, ...)\n"
         "  --size WxH         the screen in pixels, for layout, presses and the screenshot\n"
         "                     (default 720x1280)\n"
         "  --offline          the device reports no network (ads never load)\n"
         "  --icon-sheet FILE  write every icon of the game in one PNG at the end\n"
         "  --hour H           a location starts and stays at this hour, 0..24 (sky, day or night)\n"
         "  --spawn SCENE      run the environment spawners of a scene file, write it, exit\n"
         "  --quality Q        render quality of the screenshot: low, default or high (default:\n"
         "                     the settings' quality)\n"
         "  --away SECONDS     the run's clock is the real time plus SECONDS (negative: behind), as\n"
         "                     if the player had been away that long (offline earnings, timers)\n"
         "  --set KEY=VALUE    a setting before the run (repeatable): language (a name or an index),\n"
         "                     quality 0..2, resolution 0..2, decoration, music, sound, haptics,\n"
         "                     push, largetext, reducedmotion (on/off), numbers 0..1, idlefps 1..60\n"
         "  --fresh            start as a first-time player: an empty save folder (a new one unless\n"
         "                     --save-dir names an empty one) and the tutorial on\n"
         "  --export FILE      write the whole game as one save line to FILE at the end of the run\n"
         "  --import FILE      put the save line of FILE in the save folder before the first scene\n"
         "                     (a damaged, cut-off or newer-format line stops the run, nothing changed)\n"
         "  --developer        the locations start in developer mode (the developer panel shows)\n"
         "  --balance DIR      the bot plays through every location (travelling on when the next\n"
         "                     opens) and DIR gets per location a CSV and a PNG plot of income and\n"
         "                     progress over time, and summary.txt; --seconds is not used\n"
         "  --balance-minutes M  simulated minutes at most in each location (default 240)\n";
}

// On failure the result is empty and `error` says why; on success `error` is left as it was. Flags
// are handled in the order given, and --set appends, so its settings keep their order on the
// command line.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
  engine::Arguments arguments(args);
  std::string flag;
  while (arguments.NextFlag(flag)) {
    if (flag == "--seconds") {
      // 0 is allowed: the run then plays no frame and the report's first-frame time stays at -1.
      arguments.Number(0.0, 1e7, options.seconds);
    } else if (flag == "--fps") {
      // The lower bound keeps the frame step 1 / fps defined and at most one second long.
      arguments.Number(1.0, 1000.0, options.fps);
    } else if (flag == "--seed") {
      double seed = 0;
      // The upper bound is the largest uint32_t, which a double holds exactly, so the cast can't
      // overflow. When the number is refused, the seed keeps its default.
      if (arguments.Number(0.0, 4294967295.0, seed, true)) options.seed = static_cast<uint32_t>(seed);
    } else if (flag == "--save-dir") {
      arguments.Value(options.saveDir);
    } else if (flag == "--report") {
      arguments.Value(options.report);
    } else if (flag == "--screenshot") {
      arguments.Value(options.screenshot);
    } else if (flag == "--script") {
      arguments.Value(options.script);
    } else if (flag == "--icon-sheet") {
      arguments.Value(options.iconSheet);
    } else if (flag == "--size") {
      std::string size;
      // The size is parsed only once Value has handed over a word, so a missing value doesn't also
      // bring the message about the format.
      if (arguments.Value(size) && !ReadSize(size, options.width, options.height))
        arguments.Fail("--size takes WIDTHxHEIGHT in pixels (each 16 to 8192), not '" + size + "'");
    } else if (flag == "--ui-dump") {
      arguments.Value(options.uiDump);
    } else if (flag == "--scene") {
      arguments.Value(options.scene);
    } else if (flag == "--hour") {
      // A negative hour can't come from the flag, which leaves it free to mean "no hour asked
      // for", as StartHour in main.cpp reads it.
      arguments.Number(0.0, 24.0, options.hour);
    } else if (flag == "--spawn") {
      arguments.Value(options.spawn);
    } else if (flag == "--quality") {
      arguments.Value(options.quality);
      // The word is checked here, before the run, because main uses it only after the last frame
      // and ignores what ParseRenderQuality returns.
      if (options.quality != "low" && options.quality != "default" && options.quality != "high")
        arguments.Fail("--quality wants low, default or high, not '" + options.quality + "'");
    } else if (flag == "--export") {
      arguments.Value(options.exportFile);
    } else if (flag == "--import") {
      arguments.Value(options.importFile);
    } else if (flag == "--away") {
      arguments.Number(-1e10, 1e10, options.away);
    } else if (flag == "--set") {
      std::string setting;
      // The pair is kept as one unsplit text; main passes the whole list to ApplySettings before
      // the first scene.
      if (arguments.Value(setting)) options.settings.push_back(setting);
    } else if (flag == "--balance") {
      arguments.Value(options.balance);
    } else if (flag == "--balance-minutes") {
      // The minimum stays above 0 so that each location gets some play: 0.1 minutes is 6 simulated
      // seconds, or 360 frames at 60 fps.
      arguments.Number(0.1, 1e5, options.balanceMinutes);
    } else if (flag == "--offline") {
      options.offline = true;
    } else if (flag == "--fresh") {
      options.fresh = true;
    } else if (flag == "--bot") {
      options.bot = true;
    } else if (flag == "--developer") {
      options.developer = true;
    } else {
      // A mistyped flag stops the run instead of being passed over.
      arguments.Fail("unknown flag '" + flag + "'");
    }
  }
  // Failures from any branch above end here, so options that were partly filled in are dropped.
  if (arguments.Failed()) {
    error = arguments.Error();
    return std::nullopt;
  }
  return options;
}

// The returned function keeps its own copy of `simulatedSeconds` and calls it at each reading, so
// whatever that callable refers to must outlive the clock. In main it refers to the game's frame
// clock.
std::function<std::chrono::system_clock::time_point()> MakeRunWallClock(
    std::chrono::system_clock::time_point realStart, double away, std::function<double()> simulatedSeconds) {
  using Duration = std::chrono::system_clock::duration;
  // Fixed once: a real start at 12:00 with `away` 3600 makes the run begin at 13:00, and a
  // negative value puts it behind.
  const auto start = realStart + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(away));
  return [start, simulatedSeconds = std::move(simulatedSeconds)] {
    // Computed from the start each time and not added up, so rounding to the clock's tick doesn't
    // pile up. In the example above, 90 simulated seconds read as 13:01:30, however long the
    // machine took.
    return start + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(simulatedSeconds()));
  };
}

}  // namespace sim
