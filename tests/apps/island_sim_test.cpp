// island-sim from the outside: its flags, its report and a scripted press, run as a child
// process the way CI and the bot's users run it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/arguments.h"
#include "engine/render/png_writer.h"

// Runs the island-sim program as a child process and judges it by what it leaves behind: its exit
// code, standard output, log and files. SimTest gives a test its own temporary folder, and its
// Sim() starts the program there, waits for it and returns what it printed. Some tests pass one
// save folder to several runs in order, so a later run continues from an earlier one. Reports are
// parsed without exceptions and checked to be objects before their fields are read. The flag
// reader's own test needs no child and runs in-process. The variable here hands the child this
// process's environment.
extern char** environ;

namespace {

// The exit code stays -1 when the program could not be started or was ended by a signal, so it
// can't be mistaken for the codes 0, 1 and 2 the tests expect.
struct SimRun {
  int exitCode = -1;
  std::string out;
  std::string err;  // the log
};

// A file that can't be opened reads as an empty string, so missing output shows up later as a
// failed parse or search and not as an error here.
std::string ReadFile(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart, and the test's name does
    // the same for tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("island-sim-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left, so that no old save or
    // picture can be taken for this test's.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs island-sim with the arguments; standard output and the log land in files.
  SimRun Sim(std::vector<std::string> args) {
    // Every call uses the same two files. The texts are copied into the returned SimRun, so an
    // earlier run's result stays valid after the next call overwrites them.
    const std::string outFile = (dir_ / "stdout.txt").string();
    const std::string errFile = (dir_ / "stderr.txt").string();
    // By convention the first argument is the program's own path. Sim({"--hour", "25"}) therefore
    // passes three strings and the closing null.
    std::vector<std::string> all{ISLAND_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, so `all` must be complete before this loop
    // and stay unchanged until the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child on its own descriptors, so this process's output is
    // untouched. O_TRUNC empties what the previous call wrote; without it a shorter output would
    // keep the old tail.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    SimRun run;
    // posix_spawn returns 0 on success and an error number otherwise. After a failure there is no
    // child to wait for, so the wait is inside the branch.
    if (posix_spawn(&pid, ISLAND_SIM_PATH, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // The exit status means something only if the child ended by itself; an end by a signal
      // becomes -1.
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the wait, when the child has ended and its output is complete.
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
  }

  std::filesystem::path dir_;
};

TEST_F(SimTest, BadFlagsPrintUsageAndExitTwo) {
  // The list covers an unknown flag, a missing value, a value that is no number, numbers out of
  // range and malformed sizes. "12x12" has the right form and is still refused, and "720x1280x3"
  // shows that text after a good pair isn't ignored.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--seconds"}, {"--seconds", "ten"}, {"--fps", "0"}, {"--seed", "1.5"}, {"--seconds", "-1"},
      {"--size", "12x12"}, {"--size", "720"}, {"--size", "720x"}, {"--size", "wide"},
      {"--size", "720"}, {"--size", "0x100"}, {"--size", "720x1280x3"}, {"--quality", "ultra"},
      {"--hour", "25"},
  };
  for (const auto& args : bad) EXPECT_EQ(Sim(args).exitCode, 2) << args[0];
}

TEST_F(SimTest, ReportsAndContinuesFromTheSaveFolder) {
  const std::string save = (dir_ / "save").string();
  // "--report -" sends the report to standard output. The log goes to standard error, which is why
  // the whole of `out` can be parsed as one JSON value.
  SimRun first = Sim({"--seconds", "30", "--fps", "30", "--bot", "--save-dir", save, "--report", "-"});
  ASSERT_EQ(first.exitCode, 0);
  // The last argument turns exceptions off: bad JSON gives a discarded value, which the
  // is_object() check below catches together with an empty output.
  const auto report = nlohmann::json::parse(first.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << first.out;
  for (const char* field : {"frames", "simulatedSeconds", "wallMilliseconds", "logicMicrosecondsPerFrameMedian",
                            "coins", "coinsPerSecond", "bestIncomeRate", "diamonds", "tickets", "progress",
                            "purchases", "location", "levels", "scene", "firstFrameMilliseconds", "events"})
    EXPECT_TRUE(report.contains(field)) << field;
  EXPECT_EQ(report["scene"], "location1");
  // From the process start to the first presented frame: more than nothing, and well under
  // the whole run's wall time plus the start-up before it.
  EXPECT_GT(report["firstFrameMilliseconds"].get<double>(), 0.0);
  EXPECT_LT(report["firstFrameMilliseconds"].get<double>(), 60'000.0);
  ASSERT_TRUE(report["events"].is_object());
  // value() falls back to 0 when the counter is absent, so a missing counter fails this
  // expectation instead of breaking the lookup.
  EXPECT_GT(report["events"].value("taps", 0), 0) << report["events"].dump();
  // 30 seconds at 30 frames a second make 900 frames, however long the run takes on the wall
  // clock.
  EXPECT_EQ(report["frames"], 900);
  EXPECT_DOUBLE_EQ(report["simulatedSeconds"].get<double>(), 30.0);

  // The start-up scene takes a little over 4 s before the location loads.
  SimRun second = Sim({"--seconds", "6", "--save-dir", save, "--report", "-"});
  ASSERT_EQ(second.exitCode, 0);
  const auto again = nlohmann::json::parse(second.out, nullptr, false);
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again["location"], report["location"]);
  EXPECT_EQ(again["scene"], report["scene"]) << "a restart continues in the same scene";
  EXPECT_EQ(again["levels"], report["levels"]) << "the second run starts from the saved levels";
  // The second run has no bot to spend coins, so the balance may only stay or grow while it plays.
  // The levels above can be compared exactly for the same reason.
  EXPECT_GE(again["coins"].get<double>(), report["coins"].get<double>());
}

// A first-time player who follows the hand meets every lesson of location 1 within half an
// hour of play: the lines the last lessons wait for (Grassland's flowers, the shamans' hut,
// High Cliff) are within reach of a first session, and the location isn't raced through on
// the way (its next location opens at progress 0.6, an hour or more in).
TEST_F(SimTest, AFirstTimePlayerFinishesTheTutorialWithinHalfAnHour) {
  // 1800 simulated seconds are the half hour.
  SimRun run = Sim({"--fresh", "--bot", "--seconds", "1800", "--save-dir", (dir_ / "save").string(), "--report", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  const nlohmann::json& events = report["events"];
  // Exactly one, so finishing the tutorial twice would fail as well as never finishing it.
  EXPECT_EQ(events.value("tutorialDone", 0), 1) << events.dump();
  EXPECT_EQ(events.value("tutorialSteps", 0), 14) << "nine main steps and five lessons";
  EXPECT_EQ(report["location"], 1);
  EXPECT_LT(report["progress"].get<double>(), 0.6);
}

// --away moves the run's clock as if the player had been away; each run counts from the real
// time, so a run that went back a day pays nothing, however the runs before it went.
TEST_F(SimTest, AwayPaysOfflineEarningsWithinTheCapAndAClockSetBackPaysNone) {
  const std::string save = (dir_ / "save").string();
  // Builds up the save and the income rate that the away runs are paid from. Only the exit code
  // matters here, so no report is asked for.
  ASSERT_EQ(Sim({"--seconds", "60", "--bot", "--save-dir", save}).exitCode, 0);

  // 7200 s is two hours away, twice what the cap pays for, so the upper bound below can tell
  // whether the cap holds.
  SimRun back = Sim({"--away", "7200", "--seconds", "40", "--bot", "--save-dir", save, "--report", "-"});
  ASSERT_EQ(back.exitCode, 0) << back.err;
  const auto report = nlohmann::json::parse(back.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << back.out;
  EXPECT_EQ(report["events"].value("offlinePayouts", 0), 1) << report["events"].dump();
  const double paid = report["events"].value("offlineCoins", 0.0);
  EXPECT_GT(paid, 0.0);
  // One hour at 10 % of the best rate, 10 s a minute, doubled at most by the bot's video.
  EXPECT_LE(paid, 2.0 * 600.0 * 0.1 * report["bestIncomeRate"].get<double>() + 1.0);

  // One day back, in seconds. The save folder is the same, so its last save now lies in the future
  // of this run's clock.
  SimRun behind = Sim({"--away", "-86400", "--seconds", "20", "--bot", "--save-dir", save, "--report", "-"});
  ASSERT_EQ(behind.exitCode, 0);
  const auto none = nlohmann::json::parse(behind.out, nullptr, false);
  ASSERT_TRUE(none.is_object());
  EXPECT_EQ(none["events"].value("offlinePayouts", 0), 0) << none["events"].dump();

  // Only a value that is no number is refused; the run above shows that a negative one is allowed.
  EXPECT_EQ(Sim({"--away", "soon"}).exitCode, 2);
}

TEST_F(SimTest, ScriptPressesControlsByName) {
  const std::string script = (dir_ / "press.txt").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it. A named stream would need a scope of its own.
  std::ofstream(script) << "# two presses and a broken line\n0.5 Hud/Panel/Button\nnot a press\n1 Hud/Panel/Button\n";
  SimRun run = Sim({"--scene", "render_test", "--seconds", "2", "--script", script, "--save-dir",
                 (dir_ / "save").string(), "--report", "-"});
  ASSERT_EQ(run.exitCode, 0);
  const auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object());
  // The comment and the broken line count for nothing and don't end the run.
  EXPECT_EQ(report["scriptedPresses"], 2);
  // A script that can't be opened ends the program with the code of a bad flag, unlike a broken
  // line inside a script, which is skipped.
  EXPECT_EQ(Sim({"--script", (dir_ / "missing.txt").string(), "--save-dir", (dir_ / "save").string()}).exitCode, 2);
}

// Works in two runs: the first writes the dump, the second gets a script made from the dump's
// paths and must press every one of them.
TEST_F(SimTest, UiDumpLinesNameTheControlsAndTheirPathsPressThemByScript) {
  const std::string save = (dir_ / "save").string();
  const std::string dump = (dir_ / "ui.jsonl").string();
  ASSERT_EQ(Sim({"--scene", "render_test", "--seconds", "0.5", "--save-dir", save, "--ui-dump", dump}).exitCode, 0);
  // The dump holds one JSON object a line, so each line is parsed by itself.
  std::istringstream lines(ReadFile(dump));
  std::string line;
  std::vector<std::string> pressable;
  bool foundBuild = false;
  while (std::getline(lines, line)) {
    const auto control = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(control.is_object()) << line;
    for (const char* field : {"path", "kind", "text"}) ASSERT_TRUE(control[field].is_string()) << line;
    for (const char* field : {"visible", "interactable"}) ASSERT_TRUE(control[field].is_boolean()) << line;
    if (control["kind"] == "button" && control["text"] == "Build") foundBuild = control["interactable"] == true;
    // Labels and images are listed but are not pressed; every other kind goes into the script.
    if (control["kind"] != "label" && control["kind"] != "image") pressable.push_back(control["path"]);
  }
  EXPECT_TRUE(foundBuild) << "the test scene's Build button is not in the dump";
  // With an empty list the comparison at the end would be 0 against 0 and prove nothing.
  ASSERT_FALSE(pressable.empty());

  // Every control's path is one a script can press by.
  const std::string script = (dir_ / "press.txt").string();
  {
    // The braces around this stream close the file before the second run reads it.
    std::ofstream out(script);
    for (const std::string& path : pressable) out << "0.2 " << path << "\n";
  }
  SimRun run = Sim({"--scene", "render_test", "--seconds", "0.5", "--save-dir", save, "--script", script,
                    "--report", "-"});
  ASSERT_EQ(run.exitCode, 0);
  // This relies on the log's exact wording. If the message is reworded, the search finds nothing
  // and the check passes whatever happened, so the two must change together.
  EXPECT_EQ(run.err.find("Script: no control"), std::string::npos) << run.err;
  const auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["scriptedPresses"], pressable.size());
}

TEST_F(SimTest, TheBotPlaysLocationOneThroughItsHudAndTheDumpNamesTheHud) {
  const std::string dump = (dir_ / "ui.jsonl").string();
  SimRun run = Sim({"--bot", "--seconds", "120", "--fps", "30", "--save-dir", (dir_ / "save").string(),
                    "--ui-dump", dump, "--report", "-"});
  ASSERT_EQ(run.exitCode, 0);
  const auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.out;
  const nlohmann::json& events = report["events"];
  EXPECT_GT(events.value("botFastHolds", 0), 0) << events.dump();
  // The bot may buy through a row or through the fast button; either counts, as which one it uses
  // depends on how the play goes.
  EXPECT_GT(events.value("rowPresses", 0) + events.value("fastUpgrades", 0), 0) << events.dump();
  // The report's total and the event counter are kept under separate keys and must agree, also
  // when the counter is absent and reads as 0.
  EXPECT_EQ(report["purchases"], events.value("purchases", 0));

  // Keyed by path, so if a path came twice the later line would replace the earlier.
  std::map<std::string, nlohmann::json> controls;
  std::istringstream lines(ReadFile(dump));
  std::string line;
  while (std::getline(lines, line)) {
    const auto control = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(control.is_object()) << line;
    controls[control["path"]] = control;
  }
  for (const char* path : {"clikerIcon", "_fastUpgradeButton", "_upgradesNavigationButtons/0", "LocationsButton"}) {
    // Checked before the lookups because operator[] on this map would insert an empty entry for a
    // missing path.
    ASSERT_TRUE(controls.count(path)) << path;
    EXPECT_EQ(controls[path]["kind"], "button") << path;
    EXPECT_EQ(controls[path]["visible"], true) << path;
  }
  // The rows of whichever tab the bot left open, each with its buy button.
  const std::regex rowButton(R"(Row\d+_\d+/_buyButton)");
  const auto row = std::find_if(controls.begin(), controls.end(),
                                [&](const auto& control) { return std::regex_match(control.first, rowButton); });
  ASSERT_NE(row, controls.end()) << "no row in the dump";
  EXPECT_EQ(row->second["kind"], "button") << row->first;
  ASSERT_TRUE(controls.count("coinsCount"));
  EXPECT_EQ(controls["coinsCount"]["kind"], "label");
  EXPECT_FALSE(controls["coinsCount"]["text"].get<std::string>().empty());
}

TEST_F(SimTest, ScriptHoldsAreReadAndBadHoldsAreSkippedWithTheirLine) {
  const std::string script = (dir_ / "press.txt").string();
  // The first line holds from 0.2 s to 0.7 s, well inside the one-second run. The second has no
  // duration, so "Button" stands where the number belongs and the line is dropped. The third is a
  // plain press that falls within the hold.
  std::ofstream(script) << "0.2 hold 0.5 Button\n0.3 hold Button\n0.4 Button\n";
  SimRun run = Sim({"--scene", "render_test", "--seconds", "1", "--script", script, "--save-dir",
                    (dir_ / "save").string(), "--report", "-"});
  ASSERT_EQ(run.exitCode, 0);
  const auto report = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(report.is_object());
  // A hold counts as one press, so the two readable lines make two.
  EXPECT_EQ(report["scriptedPresses"], 2);
  // The log names the script's file and the bad line, counted from 1.
  EXPECT_NE(run.err.find("press.txt:2:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Script: no control"), std::string::npos) << run.err;
}

TEST_F(SimTest, ScreenshotIsAPortraitPictureWithItsInterface) {
  const std::string shot = (dir_ / "shot.png").string();
  ASSERT_EQ(Sim({"--scene", "render_test", "--seconds", "0.5", "--screenshot", shot, "--save-dir",
                 (dir_ / "save").string()}).exitCode, 0);
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(engine::ReadPng(shot, width, height, rgba, error)) << error;
  // No --size was given, so this is the default size.
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 1280);
  // The panel's dark backing sits at the bottom of the test scene; the sky above is light.
  const auto luminance = [&](int x, int y) {
    // Four bytes a pixel, rows from the top. For (60, 1220) at width 720 the offset is (1220 * 720
    // + 60) * 4 = 3513840. The cast makes the product a size_t before it can outgrow an int.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    // The weights add up to 1, so the result stays on the 0 to 255 scale of the channels and the
    // bounds 90 and 150 below are on that scale too.
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
  };
  EXPECT_LT(luminance(60, 1220), 90.0) << "no interface panel in the picture";
  EXPECT_GT(luminance(360, 40), 150.0);

  // A landscape screen is laid out and drawn at its own size.
  ASSERT_EQ(Sim({"--scene", "render_test", "--seconds", "0.5", "--size", "1280x720", "--screenshot", shot,
                 "--save-dir", (dir_ / "save").string()}).exitCode, 0);
  // The second shot goes to the same file and is read into the same variables. The swapped sizes
  // below show that it is the new picture and not the first one.
  ASSERT_TRUE(engine::ReadPng(shot, width, height, rgba, error)) << error;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
}

TEST_F(SimTest, HourStartsTheLocationAtThatTimeOfDay) {
  struct Case {
    const char* hour;
    bool isDay;
    double skyHour;
  };
  // Both cases use the same save folder, so the second also shows that the flag wins over what the
  // first run left there.
  for (const Case c : {Case{"22", false, 22.0}, Case{"10", true, 10.0}}) {
    SCOPED_TRACE(c.hour);
    SimRun run = Sim({"--scene", "location1", "--seconds", "3", "--hour", c.hour, "--save-dir",
                      (dir_ / "save").string(), "--report", "-"});
    ASSERT_EQ(run.exitCode, 0);
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    ASSERT_TRUE(report.contains("isDay"));
    EXPECT_EQ(report["isDay"].get<bool>(), c.isDay);
    // A thousandth of an hour is 3.6 s, so the hour must stay practically where the flag set it
    // for the whole run.
    EXPECT_NEAR(report["hour"].get<double>(), c.skyHour, 1e-3);
  }
  for (const char* bad : {"25", "-1", "night"}) EXPECT_EQ(Sim({"--hour", bad}).exitCode, 2) << bad;
}

TEST_F(SimTest, SpawnWritesTheScatteredCopiesIntoTheSceneFile) {
  const std::filesystem::path scene = dir_ / "beach.json";
  // The spawner stands at height 10 over a ground at 0 and already has one child. The ground is
  // inactive, yet the copies must still land on it.
  std::ofstream(scene) << R"({
 "name": "Beach",
 "objects": [
  {"name": "Camera", "position": [0, 5, -5], "components": [{"type": "Camera"}]},
  {"name": "Ground", "active": false, "components": [{"type": "GroundCollider"}]},
  {"name": "Pebbles", "position": [0, 10, 0],
   "components": [{"type": "EnviromentSpawner", "prefabs": ["stone/Pebble"], "population": 6,
                   "dimensions": [4, 4], "seed": 3}],
   "children": [{"name": "Old copy"}]}
 ]
})";
  // The scene file is both input and output: it is rewritten in place, which is why it is read
  // again below.
  SimRun run = Sim({"--spawn", scene.string()});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Pebbles: 6 copies, 6 shown"), std::string::npos) << run.out;
  std::ifstream in(scene);
  // ordered_json keeps the keys in the order of the file, where plain nlohmann::json would sort
  // them, so begin() below is the key that was written first.
  const auto written = nlohmann::ordered_json::parse(in, nullptr, false);
  ASSERT_TRUE(written.is_object());
  EXPECT_EQ(written.begin().key(), "name") << "the file keeps its order";
  const auto& objects = written["objects"];
  ASSERT_EQ(objects.size(), 3u);
  // An object without a spawner must not gain children.
  EXPECT_FALSE(objects[0].contains("children"));
  EXPECT_FALSE(objects[1]["active"].get<bool>()) << "the authoring ground stays out of play";
  const auto& copies = objects[2]["children"];
  ASSERT_EQ(copies.size(), 6u) << "the old copy is replaced";
  for (const auto& copy : copies) {
    EXPECT_EQ(copy["template"], "stone/Pebble");
    // Positions are relative to the spawner: the ground at 0 minus the spawner at 10 gives -10.
    EXPECT_NEAR(copy["position"][1].get<double>(), -10.0, 1e-3) << "on the ground, 10 below the spawner";
    // A width of 4 centred on the spawner reaches 2 to either side.
    EXPECT_LE(std::abs(copy["position"][0].get<double>()), 2.0);
  }
  EXPECT_EQ(objects[2]["components"][0]["bitmask"], "1111110");

  std::ofstream(dir_ / "empty.json") << R"({"name": "Empty", "objects": []})";
  // The flag and the file can be read but there is no work to do, which has its own code, apart
  // from the 2 for bad flags.
  EXPECT_EQ(Sim({"--spawn", (dir_ / "empty.json").string()}).exitCode, 1) << "nothing to spawn";
}

// The location as a new player first sees it: a sea with waves and a deepening colour fills the
// bottom of the picture (a flat fill there holds a handful of colours), at every size asked for.
TEST_F(SimTest, LocationScreenshotsShowALivelySeaAtEverySize) {
  const std::string save = (dir_ / "save").string();
  const struct {
    const char* size;
    int width, height;
    const char* hour;
  } shots[] = {{"720x1280", 720, 1280, "13.5"}, {"1280x720", 1280, 720, "18.5"}, {"1080x2400", 1080, 2400, "0"}};
  for (const auto& shot : shots) {
    const std::string path = (dir_ / (std::string(shot.size) + ".png")).string();
    // Six seconds take the run past the start-up scene, so the picture shows the location.
    const SimRun run = Sim({"--seconds", "6", "--size", shot.size, "--hour", shot.hour, "--screenshot", path,
                            "--save-dir", save});
    // The log's end says why a run failed, where CI shows nothing else of it.
    ASSERT_EQ(run.exitCode, 0) << shot.size << "\n" << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(engine::ReadPng(path, width, height, rgba, error)) << error << "\n" << run.err;
    EXPECT_EQ(width, shot.width);
    EXPECT_EQ(height, shot.height);
    // Only the day picture is tested for its colours; the other two are checked for their size
    // alone. The std::string makes this compare the text and not two pointers.
    if (std::string(shot.hour) != "13.5") continue;
    std::set<uint32_t> colours;
    // At a height of 1280 this starts at row 1024 and covers the lowest 256 rows.
    for (int y = height * 4 / 5; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        // Red, green and blue are packed into one number so that the set counts distinct colours;
        // alpha is left out.
        colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
      }
    EXPECT_GT(colours.size(), 200u) << "the lowest fifth of the day picture is nearly flat; the log:\n" << run.err;
  }
}

// Each case walks the arguments the way a program does. The last one has two problems, an unknown
// flag and a bad number after it, and only the first may be reported.
TEST(Arguments, FirstProblemStopsTheWalkAndNamesTheFlag) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--n", "5", "--name", "x"}, ""},
      {{"--n"}, "--n needs a value"},
      {{"--n", "5.5"}, "--n takes a whole number from 1 to 10, not '5.5'"},
      {{"--n", "11"}, "--n takes a whole number from 1 to 10, not '11'"},
      {{"--what", "--n", "x"}, "unknown flag '--what'"},
  };
  for (const auto& c : cases) {
    engine::Arguments arguments(c.args);
    std::string flag, name;
    int n = 0;
    // A failure inside the loop must make this return false, or a later problem could take the
    // place of the first message.
    while (arguments.NextFlag(flag)) {
      if (flag == "--n") arguments.Number(1, 10, n);
      else if (flag == "--name") arguments.Value(name);
      else arguments.Fail("unknown flag '" + flag + "'");
    }
    // An empty text means that the whole list was read without a problem.
    EXPECT_EQ(arguments.Error(), c.error);
  }
}

}  // namespace

namespace {

// The balance report on a short span: the first location's CSV (a header, then rows whose
// minutes never run back and whose purchases only grow), its plot and the summary.
TEST_F(SimTest, BalanceReportWritesACsvAPlotAndASummaryPerLocation) {
  const std::filesystem::path out = dir_ / "balance";
  SimRun run = Sim({"--balance", out.string(), "--balance-minutes", "3", "--fps", "30", "--save-dir",
                    (dir_ / "save").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::istringstream csv(ReadFile((out / "location1.csv").string()));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  EXPECT_EQ(line, "minute,coins,coinsPerSecond,progress,purchases,paybackSeconds,tickets");
  // Starting at -1 lets a first row at minute 0 pass the check that minutes never run back.
  double lastMinute = -1.0, lastPurchases = 0.0, lastProgress = 0.0;
  int rows = 0, paybacks = 0;
  while (std::getline(csv, line)) {
    std::vector<std::string> fields;
    std::stringstream cells(line);
    // An empty cell in the middle of a row is kept, as the payback may be blank. A blank last cell
    // would not be produced by getline, so the count of seven also requires a ticket value.
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    ASSERT_EQ(fields.size(), 7u) << line;
    const double minute = std::stod(fields[0]), purchases = std::stod(fields[4]), progress = std::stod(fields[3]);
    EXPECT_GE(minute, lastMinute) << line;
    EXPECT_GE(purchases, lastPurchases) << line;
    // The small allowance keeps rounding in the printed numbers from counting as a step back.
    EXPECT_GE(progress, lastProgress - 1e-6) << line;
    EXPECT_GE(std::stod(fields[1]), 0.0) << line;
    // The payback may be blank in a row, so it is converted only when there is text; std::stod
    // throws on an empty string.
    if (!fields[5].empty()) {
      ++paybacks;
      EXPECT_GT(std::stod(fields[5]), 0.0) << line;
    }
    lastMinute = minute, lastPurchases = purchases, lastProgress = progress;
    ++rows;
  }
  EXPECT_GE(rows, 3) << "a row a minute at least";
  // 0.05 of a minute is 3 s, the most the last row may lie past the three minutes asked for.
  EXPECT_LE(lastMinute, 3.05) << "the span was bounded";
  EXPECT_GT(lastPurchases, 0.0) << "the bot bought in three minutes";
  // Blank paybacks are skipped above, so without this a column that is blank throughout would
  // pass.
  EXPECT_GT(paybacks, 0);

  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(engine::ReadPng((out / "location1.png").string(), width, height, rgba, error)) << error;
  EXPECT_GT(width, height);
  // Both curves are drawn: the income's blue and the progress's orange.
  bool blue = false, orange = false;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // An exact match, so it takes at least one pixel of the unblended curve colour. These numbers
    // must change together with the plot's colours.
    blue = blue || (rgba[i] == 40 && rgba[i + 1] == 90 && rgba[i + 2] == 200);
    orange = orange || (rgba[i] == 240 && rgba[i + 1] == 140 && rgba[i + 2] == 20);
  }
  EXPECT_TRUE(blue);
  EXPECT_TRUE(orange);

  const std::string summary = ReadFile((out / "summary.txt").string());
  EXPECT_NE(summary.find("location 1:"), std::string::npos) << summary;
  EXPECT_NE(summary.find("longest gap between purchases"), std::string::npos) << summary;
  for (const char* milestone : {"progress 0.3", "progress 0.6", "progress 1.0"})
    EXPECT_NE(summary.find(milestone), std::string::npos) << summary;
  // Equality, not a search: in this mode standard output may carry nothing besides the summary.
  EXPECT_EQ(run.out, summary) << "the summary is printed too";
}

}  // namespace
