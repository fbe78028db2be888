// island-sim - the game without a window: the same scenes on a hand-driven clock with the
// null renderer, as fast as the machine runs them. Used by tests, the bot and benchmarks.
// The report's firstFrameMilliseconds runs from the process start (as the system saw it) to
// the end of the first frame the null renderer presents.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "apps/island-sim/balance_report.h"
#include "apps/island-sim/bot.h"
#include "apps/island-sim/press_script.h"
#include "apps/island-sim/process_clock.h"
#include "apps/island-sim/sim_options.h"
#include "apps/island-sim/sim_settings.h"
#include "apps/island-sim/ui_dump.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"
#include "engine/render/offscreen_render.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/sky/sky.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/player_data.h"
#include "game/features/saves/save_transfer.h"
#include "game/services/developer/developer_helper.h"
#include "game/ui/icons/icon_sheet.h"
#include "game/world/day_night_cycle.h"
#include "game/world/enviroment_authoring.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicroseconds(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  const size_t middle = samples.size() / 2;
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(middle), samples.end());
  return samples[middle];
}

bool WriteReport(const std::string& target, const nlohmann::json& report) {
  const std::string text = report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (target == "-") {
    std::cout << text << std::endl;
    return true;
  }
  std::ofstream out(target);
  if (!out) {
    engine::Log::Error(fmt::format("Can't write the report to {}", target));
    return false;
  }
  out << text << '\n';
  return static_cast<bool>(out);
}

// Puts each location that starts at the requested hour (--hour) and keeps it there, so a
// screenshot after a long run still shows that time of day; once per scene.
class StartHour {
 public:
  explicit StartHour(double hour) : hour_(hour) {}
  void Step(engine::World& world) {
    if (hour_ < 0.0 || applied_ || world.SceneGeneration() == searchedGeneration_) return;
    searchedGeneration_ = world.SceneGeneration();
    if (auto* cycle = world.FindFirst<game::DayNightCycle>()) {
      cycle->JumpToHour(static_cast<float>(hour_));
      cycle->needChangingDay = false;
      applied_ = engine::HandleTo(cycle);
    }
  }

 private:
  double hour_;
  engine::Handle<game::DayNightCycle> applied_;  // the cycle put at the hour (gone with its scene)
  uint64_t searchedGeneration_ = ~0ull;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto parsed = sim::ParseSimOptions(args, error);
  if (!parsed) {
    std::fprintf(stderr, "island-sim: %s\n%s", error.c_str(), sim::SimUsage());
    return 2;
  }
  const sim::SimOptions& options = *parsed;
  if (!options.spawn.empty()) {
    std::string spawned;
    const bool ok = game::SpawnEnvironment(options.spawn, game::GameApp::DefaultContentDir(), spawned);
    std::fputs(spawned.c_str(), stdout);
    return ok ? 0 : 1;
  }

  std::optional<engine::PreferenceTable> imported;
  if (!options.importFile.empty()) {
    std::ifstream in(options.importFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    game::SaveText read = game::ReadSaveText(text);
    if (!in.good() && text.empty()) {
      std::fprintf(stderr, "island-sim: can't read the save line in %s\n", options.importFile.c_str());
      return 2;
    }
    if (!read.ok) {
      std::fprintf(stderr, "island-sim: the save line in %s is refused (%s); the save folder is unchanged\n",
                   options.importFile.c_str(), read.reason.c_str());
      return 2;
    }
    imported = std::move(read.table);
  }

  game::GameAppOptions appOptions;
  if (imported) {
    appOptions.beforeFirstScene = [&imported](engine::PreferenceStore& store) {
      game::ApplySave(store, *imported);
      engine::Log::Info("island-sim: the imported save is in place");
    };
  }
  appOptions.saveDir = options.saveDir.empty() ? game::GameApp::DefaultSaveDir() : std::filesystem::path(options.saveDir);
  if (options.fresh) {
    // A first-time player's folder holds nothing; one that holds a save is never emptied here.
    if (options.saveDir.empty())
      appOptions.saveDir = std::filesystem::temp_directory_path() /
                           fmt::format("island-fresh-{}", std::chrono::system_clock::now().time_since_epoch().count());
    std::error_code error;
    if (std::filesystem::exists(appOptions.saveDir, error) && !std::filesystem::is_empty(appOptions.saveDir, error)) {
      std::fprintf(stderr, "island-sim: --fresh wants an empty save folder, and %s holds files\n",
                   appOptions.saveDir.string().c_str());
      return 2;
    }
    appOptions.guideNewPlayer = true;
  }
  appOptions.seed = options.seed;
  appOptions.startScene = options.scene;
  appOptions.offline = options.offline;
  if (!options.settings.empty()) {
    const std::vector<std::string> languages = sim::LanguageNames(game::GameApp::DefaultContentDir().string());
    // After an imported save: the settings asked for on the command line win.
    appOptions.beforeFirstScene = [imports = std::move(appOptions.beforeFirstScene), &options,
                                   languages](engine::PreferenceStore& store) {
      if (imports) imports(store);
      sim::ApplySettings(store, options.settings, languages);
    };
  }
  game::GameApp app(appOptions);
  if (options.developer) app.World().SetService(std::make_unique<game::DeveloperMode>(game::DeveloperMode{true}));
  // Every timer of the run reads this clock: it starts at the real time (plus --away) and
  // moves with the simulated seconds, not with the machine's.
  const engine::Clock& frameClock = app.World().GetClock();
  app.World().GetClock().SetWallClock(sim::MakeRunWallClock(std::chrono::system_clock::now(), options.away,
                                                            [&frameClock] { return frameClock.RealTime(); }));
  const auto wallStart = Clock::now();
  if (!app.Start()) {
    std::fprintf(stderr, "island-sim: the game could not start (see the log above)\n");
    return 1;
  }

  const glm::ivec2 screenSize{options.width, options.height};
  app.GetDevice().SetScreenSize(screenSize);
  engine::UiSystem::Get(app.World()).SetScreenSize(glm::vec2(screenSize));
  // Nothing draws a headless run until the screenshot: the interface's triangles wait till then.
  const bool drawsLastFrame = !options.screenshot.empty();
  engine::UiSystem::Get(app.World()).SetBuildsDrawList(false);
  const bool balance = !options.balance.empty();
  sim::Bot* bot = options.bot || balance ? sim::AddBot(app.World()) : nullptr;
  std::vector<sim::ScriptedPress> presses;
  if (!options.script.empty() && !sim::ReadPressScript(options.script, presses)) return 2;
  sim::PressScript script(std::move(presses));
  StartHour startHour(options.hour);
  startHour.Step(app.World());

  engine::NullRenderer renderer;
  double firstFrameMilliseconds = -1.0;  // -1: no frame ran
  const double dt = 1.0 / options.fps;
  // A balance run plays until the last location is complete, or a location has had its
  // minutes without the next one opening; every location's minutes at most.
  const double seconds = balance ? options.balanceMinutes * 60.0 * static_cast<double>(std::max<size_t>(
                                       1, game::PlayerData::Instance() ? game::PlayerData::Instance()->LocationItems().size() : 1))
                                 : options.seconds;
  const auto frames = static_cast<long long>(seconds * options.fps + 0.5);
  sim::BalanceRecorder recorder;
  int32_t lastLocation = 0;
  if (const game::PlayerData* wallet = game::PlayerData::Instance())
    for (const game::SceneInfo& info : wallet->LocationItems())
      if (info.isAvailable) lastLocation = std::max(lastLocation, info.sceneBuildIndex);
  long long played = 0;
  std::vector<double> logicMicroseconds;
  logicMicroseconds.reserve(static_cast<size_t>(std::min<long long>(frames, 50'000'000)));
  for (long long frame = 0; frame < frames; ++frame) {
    const auto begin = Clock::now();
    script.Step(app.World());
    app.Frame(dt);
    renderer.RenderFrame(app.World(), screenSize);
    if (frame == 0) firstFrameMilliseconds = sim::MillisecondsSinceProcessStart();
    startHour.Step(app.World());
    logicMicroseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    ++played;
    if (balance) {
      recorder.Step(app.World());
      if (recorder.CurrentMinutes() >= options.balanceMinutes) break;
      if (recorder.CurrentLocation() >= lastLocation && recorder.CurrentProgress() >= 1.0) break;
    }
  }
  if (balance) {
    std::string why;
    if (!recorder.Write(options.balance, why)) {
      engine::Log::Error(fmt::format("Balance report: {}", why));
      return 1;
    }
    std::fputs(recorder.Summary().c_str(), stdout);
  }
  int exitCode = 0;
  if (drawsLastFrame) engine::UiSystem::Get(app.World()).Update();  // the interface of the last frame
  if (!options.screenshot.empty()) {
    engine::RenderSettings& look = engine::RenderSettings::Of(app.World());
    if (!options.quality.empty()) engine::ParseRenderQuality(options.quality, look.quality);  // checked with the flags
    if (options.hour >= 0.0)
      if (auto* sky = app.World().FindFirst<engine::Sky>()) sky->SetHour(static_cast<float>(options.hour));
  }
  if (!options.screenshot.empty() &&
      !engine::SaveOffscreenScreenshot(app.World(), screenSize, options.screenshot)) {
    exitCode = 1;  // logged by the renderer
  }
  if (!options.iconSheet.empty() && !game::WriteIconSheet(app.World(), options.iconSheet)) exitCode = 1;
  if (!options.uiDump.empty() && !sim::WriteUiDump(app.World(), options.uiDump)) exitCode = 1;
  // Read the economy before quitting: quit hooks save, but the figures are the same.
  nlohmann::json report;
  sim::AddEconomyReport(report, app.World(), bot);
  nlohmann::json events = nlohmann::json::object();
  for (const auto& [kind, count] : game::EventCounters::Of(app.World()).All()) events[kind] = count;
  report["events"] = std::move(events);
  report["settings"] = sim::SettingsReport(app.World());
  // The living island: who walks (people and animals alike) and how their paths went.
  std::vector<engine::NavAgent*> walkers;
  app.World().FindAll(walkers);
  report["walkers"] = walkers.size();
  const engine::NavWorld* nav = engine::NavWorld::Find(app.World());
  report["pathsPlanned"] = nav ? nav->pathsPlanned : 0;
  report["pathFailures"] = nav ? nav->pathFailures : 0;
  if (const auto* cycle = app.World().FindFirst<game::DayNightCycle>()) {
    report["isDay"] = cycle->isDay;
    if (const auto* sky = app.World().FindFirst<engine::Sky>()) report["hour"] = sky->Hour();
  }
  if (imported) report["events"]["imports"] = 1;
  app.Quit();
  // After the quit: what the quit hooks saved belongs to the game being written out.
  if (!options.exportFile.empty()) {
    std::ofstream out(options.exportFile, std::ios::binary);
    out << game::ExportSave(app.Prefs().Snapshot()) << '\n';
    if (!out) {
      engine::Log::Error(fmt::format("Can't write the save line to {}", options.exportFile));
      exitCode = 1;
    } else {
      report["events"]["exports"] = 1;
    }
  }
  const double wallMilliseconds =
      std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();

  if (!options.report.empty()) {
    report["frames"] = played;
    report["simulatedSeconds"] = static_cast<double>(played) * dt;
    report["wallMilliseconds"] = wallMilliseconds;
    report["logicMicrosecondsPerFrameMedian"] = MedianMicroseconds(logicMicroseconds);
    report["scene"] = app.Scenes().ActiveSceneName();
    report["firstFrameMilliseconds"] = firstFrameMilliseconds;
    if (!options.script.empty()) report["scriptedPresses"] = script.Pressed();
    if (!WriteReport(options.report, report)) return 1;
  }
  return exitCode;
}
