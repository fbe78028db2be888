// The settings window in location 1, played through its controls: the first run's defaults,
// each setting acting at once (language, quality rules, resolution, sound, haptics, larger
// text, reduced motion), the version record over an update, --set before the first scene and
// the settings surviving a restart.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/island-sim/sim_settings.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/platform/haptics.h"
#include "engine/platform/scripted_device.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_manager.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/properties_keys.h"
#include "game/features/settings/settings_keys.h"
#include "game/services/ads/ads_settings.h"
#include "game/features/settings/settings_manager.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "game/world/camera_controller.h"
#include "game/world/day_night_cycle.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One run of the game into location 1, optionally on a save folder and with settings
// written before the first scene.
class GameRun {
 public:
  // Everything happens in the constructor: start, screen size, the wait for the location and the
  // fade. A failed step leaves inLocation false or settings null, so each test asserts inLocation
  // before it goes on.
  explicit GameRun(std::filesystem::path saveDir = {}, std::function<void(engine::PreferenceStore&)> before = {},
               glm::ivec2 screen = {720, 1280}, engine::ScriptedDevice* device = nullptr) {
    game::GameAppOptions options;
    options.saveDir = std::move(saveDir);
    options.beforeFirstScene = std::move(before);
    if (device)
      options.makeDevice = [device] {
        // The device must come from new and must not be deleted by the test. The factory may run
        // once per GameRun, since a second call would give the same pointer a second owner.
        return std::unique_ptr<engine::Device>(device);  // the app owns it; the test keeps a pointer
      };
    app = std::make_unique<game::GameApp>(options);
    started = app->Start();
    if (!started) return;
    // The device and the UI each keep a screen size of their own, so both are given the same one.
    app->GetDevice().SetScreenSize(screen);
    engine::UiSystem::Get(app->World()).SetScreenSize(glm::vec2(screen));
    inLocation = RunUntil([this] { return app->Scenes().ActiveSceneName() == "location1"; }, 12.0);
    for (int i = 0; i < 3 * 60; ++i) app->Frame(kFrame);  // the black cover fades off
    // Fetched once the location is running, as the manager is taken from the started scene.
    settings = game::SettingsManager::Instance();
  }

  // Stops at the first frame where the condition holds, with a last look after the time is up; a
  // condition that is already true runs no frame.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app->Frame(kFrame);
    }
    return done();
  }
  engine::World& World() { return app->World(); }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app->World()); }
  engine::RenderSettings& Render() { return engine::RenderSettings::Of(app->World()); }
  int64_t Count(const char* kind) { return game::EventCounters::Of(app->World()).Get(kind); }
  // The chosen option is the one that can't be pressed again and shows its tick. A button that
  // isn't found also gives false, so a misspelt name would pass an EXPECT_FALSE.
  bool Selected(const std::string& button) {
    const auto* b = Ui().FindControl<engine::Button>(button);
    return b && !b->IsInteractable() && Ui().IsVisible(button + "/Tick");
  }
  // The frame after the click lets the window appear before its visibility is checked.
  void Open() {
    ASSERT_TRUE(Ui().Click("SettingsButton"));
    app->Frame(kFrame);
    ASSERT_TRUE(Ui().IsVisible("SettingsWindow"));
  }
  // Runs a frame after the click. A test that has to see the effect within the click itself calls
  // Ui().Click directly.
  void Press(const std::string& control) {
    ASSERT_TRUE(Ui().Click(control)) << control;
    app->Frame(kFrame);
  }

  std::unique_ptr<game::GameApp> app;
  bool started = false, inLocation = false;
  game::SettingsManager* settings = nullptr;
};

class SettingsLocationTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStandardErrorEnabled(false); }
};

class SettingsOnDisk : public SettingsLocationTest {
 protected:
  void SetUp() override {
    SettingsLocationTest::SetUp();
    // mkdtemp writes the unique name over the six X characters, so it needs a writable string, and
    // the path is taken from that string afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "island-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  // The runs are local to the test bodies, so they have been destroyed by the time the folder is
  // removed.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

// The defaults are checked twice, first in the systems they act on and then in the window, so a
// default that is shown but not applied would be noticed.
TEST_F(SettingsLocationTest, AFirstRunPutsTheDefaultsInForceAndCountsNoChange) {
  GameRun run;
  ASSERT_TRUE(run.inLocation);
  ASSERT_NE(run.settings, nullptr);
  EXPECT_EQ(run.Render().quality, engine::RenderQuality::High);
  EXPECT_TRUE(run.Render().fogEnabled);
  EXPECT_EQ(run.Render().resolutionScale, 1.0f);
  const auto* cycle = run.World().FindFirst<game::DayNightCycle>();
  ASSERT_NE(cycle, nullptr);
  EXPECT_TRUE(cycle->needChangingDay) << "preset 2: night falls";
  EXPECT_TRUE(run.Ui().IsVisible("DayDial"));
  // Volume is in decibels, where 0 is full loudness and not silence.
  EXPECT_EQ(engine::AudioSystem::Of(run.World()).Volume(engine::MixerGroup::Master), 0.0f);
  EXPECT_TRUE(engine::Haptics::Of(run.World()).Enabled());
  // Putting the defaults in force must not pass for a change made by the player.
  EXPECT_EQ(run.Count("settingsChanged"), 0);

  run.Open();
  for (const char* selected : {"Language0", "Quality2", "Resolution2", "Decoration1", "Music1", "Numbers0"})
    EXPECT_TRUE(run.Selected(selected)) << selected;
  EXPECT_FALSE(run.Selected("Quality1"));
  // The season's sets and themes are listed; those the battle pass hasn't unlocked carry a lock.
  EXPECT_TRUE(run.Ui().IsVisible("Decoration2/Lock"));
  EXPECT_FALSE(run.Ui().IsVisible("Decoration1/Lock"));
  EXPECT_TRUE(run.Ui().IsVisible("Music2/Lock"));
  EXPECT_EQ(run.Ui().TextOf("SoundToggle/Label"), "On");
  EXPECT_TRUE(run.Ui().IsVisible("SettingsSavesButton")) << "the locations' stack has the saves window";
  EXPECT_TRUE(run.Ui().IsVisible("SettingsStatsButton"));
  EXPECT_EQ(run.Ui().TextOf("Language1/Label"), "Русский") << "each language in its own name";
  // Looks for the version inside the row's text, so the words around it are free to change.
  EXPECT_NE(run.Ui().TextOf("Rows/Version").find(engine::Device::AppVersion()), std::string::npos);
}

TEST_F(SettingsLocationTest, ALanguageReRendersEveryLabelAtOnceAndIsCountedOnce) {
  GameRun run;
  ASSERT_TRUE(run.inLocation);
  std::vector<std::string> raised;
  // Subscribed after the start, so what is collected comes from the press alone. Each key is
  // copied into a string because the view may not outlive the call.
  run.settings->Changed().Subscribe([&raised](std::string_view key) { raised.emplace_back(key); });
  // Kept from before the change, to show that a label outside the window is rendered again too.
  const std::string englishHud = run.Ui().TextOf("SpinnerButton/Label");
  run.Open();
  ASSERT_TRUE(run.Ui().Click("Language2"));  // no frame between the press and the reading
  const game::LocalizationManager& texts = game::LocalizationManager::Of(run.World());
  EXPECT_EQ(texts.Language(), "German");
  EXPECT_NE(run.Ui().TextOf("SpinnerButton/Label"), englishHud);
  // Compared with what the manager returns for the key, so a new translation doesn't break the
  // test; the check against the English text above shows that the label did change.
  EXPECT_EQ(run.Ui().TextOf("SpinnerButton/Label"), texts.Localize("Main.Spinner"));
  EXPECT_EQ(run.Ui().TextOf("SettingsWindow/WindowCard/Card/Title"), texts.Localize("Settings.Title"));
  EXPECT_EQ(run.Ui().TextOf("SoundToggle/Label"), texts.Localize("Settings.On"));
  EXPECT_EQ(run.Ui().TextOf("Language0/Label"), "English") << "the list stays in each language's own name";
  EXPECT_TRUE(run.Selected("Language2"));
  // The language is saved as its place in the list, not by name: Language2 is stored as 2.
  EXPECT_EQ(run.app->Prefs().GetInt(game::PropertiesKeys::Language, -1), 2);
  EXPECT_EQ(run.Count("settingsChanged"), 1);
  EXPECT_EQ(raised, std::vector<std::string>{std::string(game::PropertiesKeys::Language)});
}

// Low takes away the fog, the change of day and the wide zoom; the middle preset gives back the
// fog; High has all three.
TEST_F(SettingsLocationTest, EachQualityPresetFollowsItsRules) {
  GameRun run;
  ASSERT_TRUE(run.inLocation);
  auto* camera = run.World().FindFirst<engine::TouchCamera>();
  ASSERT_NE(camera, nullptr);
  auto* cycle = run.World().FindFirst<game::DayNightCycle>();
  ASSERT_NE(cycle, nullptr);
  run.Open();
  struct Case {
    int preset;
    engine::RenderQuality quality;
    bool fog, dayAndNight;
    float widestZoom;
  };
  const Case cases[] = {
      {0, engine::RenderQuality::Low, false, false, 40.0f},
      {1, engine::RenderQuality::Default, true, false, 60.0f},
      {2, engine::RenderQuality::High, true, true, 90.0f},
  };
  for (const Case& c : cases) {
    // The preset before may have narrowed the limits, so they are opened to 90 again before the
    // zoom is set; otherwise 70 could be out of range.
    camera->SetZoomLimits(camera->minZoom, 90.0f);
    camera->SetZoom(70.0f);  // zoomed out beyond the low presets' widest
    // A new capture for each preset, so one press has to write exactly one line.
    engine::LogCapture log;
    run.Press("Quality" + std::to_string(c.preset));
    EXPECT_EQ(log.Count("Graphic Quality set to: "), 1u);
    EXPECT_EQ(run.Render().quality, c.quality) << c.preset;
    EXPECT_EQ(run.Render().fogEnabled, c.fog) << c.preset;
    EXPECT_EQ(cycle->needChangingDay, c.dayAndNight) << c.preset;
    EXPECT_EQ(run.Ui().IsVisible("DayDial"), c.dayAndNight) << c.preset;
    EXPECT_EQ(camera->maxZoom, c.widestZoom) << c.preset;
    // A view wider than the preset allows is pulled in and a narrower one is left alone: 70
    // becomes 40 and then 60, and stays 70 under High.
    EXPECT_EQ(camera->Zoom(), std::min(70.0f, c.widestZoom)) << c.preset;
    EXPECT_TRUE(run.Selected("Quality" + std::to_string(c.preset)));
    EXPECT_EQ(run.app->Prefs().GetInt(game::PropertiesKeys::GraphicQuality, -1), c.preset);
  }
  // The run begins on preset 2, so 0, 1 and 2 in this order are three real changes.
  EXPECT_EQ(run.Count("settingsChanged"), 3);
}

// The picture is drawn smaller while the window and the UI keep their size, so touches and layout
// don't move.
TEST_F(SettingsLocationTest, ResolutionOptionsScaleThePictureAndTheWindowKeepsItsSize) {
  GameRun run({}, {}, {1080, 2400});
  ASSERT_TRUE(run.inLocation);
  run.Open();
  run.Press("Resolution1");
  // 0.7 of each side: 1080 becomes 756 and 2400 becomes 1680.
  EXPECT_EQ(run.settings->RenderResolution(), glm::ivec2(756, 1680));
  EXPECT_FLOAT_EQ(run.Render().resolutionScale, 0.7f);
  EXPECT_EQ(run.app->GetDevice().ScreenSize(), glm::ivec2(1080, 2400));
  EXPECT_EQ(run.Ui().ScreenSize(), glm::vec2(1080, 2400));
  run.Press("Resolution0");
  // Here the factor is 0.45, as 486 / 1080 and 1080 / 2400 both show, so the shape of the screen
  // is kept.
  EXPECT_EQ(run.settings->RenderResolution(), glm::ivec2(486, 1080));
  run.Press("Resolution2");
  EXPECT_EQ(run.Render().resolutionScale, 1.0f);
}

// For sound and haptics both the saved key and the running system are checked, because a switch
// that did just one of the two would look right until the next start.
TEST_F(SettingsLocationTest, SoundHapticsAndRemindersFlipTheirKeysAndTheirSwitches) {
  GameRun run;
  ASSERT_TRUE(run.inLocation);
  engine::PreferenceStore& store = run.app->Prefs();
  engine::AudioSystem& audio = engine::AudioSystem::Of(run.World());
  run.Open();
  run.Press("SoundToggle");
  EXPECT_EQ(store.GetInt(game::PropertiesKeys::Volume, -1), 0);
  // Silence is the audio system's lowest level in decibels, not 0, which would be full volume.
  EXPECT_EQ(audio.Volume(engine::MixerGroup::Master), engine::AudioSystem::kSilentDecibels);
  EXPECT_EQ(run.Ui().TextOf("SoundToggle/Label"), "Off");
  run.Press("SoundToggle");
  EXPECT_EQ(store.GetInt(game::PropertiesKeys::Volume, -1), 1);
  EXPECT_EQ(audio.Volume(engine::MixerGroup::Master), engine::AudioSystem::kFullDecibels);

  run.Press("HapticsToggle");
  EXPECT_EQ(store.GetInt(game::PropertiesKeys::Taptic, -1), 0);
  EXPECT_FALSE(engine::Haptics::Of(run.World()).Enabled());
  run.Press("PushToggle");
  EXPECT_EQ(store.GetInt(game::PropertiesKeys::Push, -1), 0);
  EXPECT_EQ(run.Ui().TextOf("PushToggle/Label"), "Off");
  // Sound was pressed twice, haptics and reminders once each, and each press counts.
  EXPECT_EQ(run.Count("settingsChanged"), 4);
}

TEST_F(SettingsLocationTest, LargerTextAndReducedMotionAct) {
  GameRun run;
  ASSERT_TRUE(run.inLocation);
  run.Open();
  run.Press("LargeTextToggle");
  EXPECT_EQ(run.Ui().TextScale(), game::kLargeTextScale);
  run.Press("ReducedMotionToggle");
  // The setting acts on durations, so the scale multiplies how long tweens last.
  EXPECT_EQ(engine::TweenManager::Of(run.World()).DurationScale(), game::kReducedMotionTweenScale);
  const auto& windows = game::UIPanelsController::Instance()->Windows();
  const engine::Animator* card = windows[game::SettingsManager::kSettingsWindow].animator.Get();
  ASSERT_NE(card, nullptr);
  // An animator has a speed and not a duration, so it takes the inverse: a scale of 0.5 would mean
  // a speed of 2.
  EXPECT_EQ(card->speed, 1.0f / game::kReducedMotionTweenScale) << "the window's own clips are quicker too";
  run.Press("SettingsWindow/WindowCard/Card/CloseButton");

  game::CameraController* camera = game::CameraController::Instance();
  ASSERT_NE(camera, nullptr);
  // Read before the call, since flights from the start of the location may already be counted.
  const int flights = run.Count("cameraFlights");
  // Ten units from the start position, far enough that the view would have to fly there.
  camera->SetTarget(camera->StartPosition() + glm::vec3(10.0f, 0.0f, 0.0f), true);
  EXPECT_FALSE(camera->IsFlying()) << "reduced motion: the view stays";
  EXPECT_EQ(run.Count("cameraFlights"), flights);

  run.Open();
  run.Press("ReducedMotionToggle");
  run.Press("SettingsWindow/WindowCard/Card/CloseButton");
  // The same call with the setting off does fly, which shows that the check above passed because
  // of reduced motion and not because of the target.
  camera->SetTarget(camera->StartPosition() + glm::vec3(10.0f, 0.0f, 0.0f), true);
  EXPECT_TRUE(camera->IsFlying());
}

TEST_F(SettingsLocationTest, TheLinkButtonsOpenTheGamesAddressesThroughTheLinksOpener) {
  // Handed over to the app inside GameRun, which destroys it; the pointer is for reading what was
  // opened while the run is alive.
  auto* device = new engine::ScriptedDevice;
  GameRun run({}, {}, {720, 1280}, device);
  ASSERT_TRUE(run.inLocation);
  run.Open();
  for (const char* link : {"TermsButton", "PrivacyButton", "StoreButton"}) run.Press(link);
  // The expected addresses are read from the same settings the game uses, so the test follows them
  // when they change.
  const game::LinkSettings links = game::ReadLinkSettings();
  ASSERT_FALSE(links.storeUrl.empty());
  // The order matters: the addresses are recorded in the order the buttons were pressed.
  EXPECT_EQ(device->openedUrls, (std::vector<std::string>{links.termsUrl, links.privacyUrl, links.storeUrl}));
  EXPECT_EQ(run.Count("linksOpened"), 3);
}

// Settings can be given by number, by name or as on and off. The unknown "bogus" doesn't stop the
// others from being applied, and what isn't named keeps its default, such as resolution 2.
TEST_F(SettingsLocationTest, SetBeforeTheFirstSceneIsInForceAndReported) {
  const std::vector<std::string> languages{"English", "Russian", "German", "French", "Spanish", "Portuguese"};
  // Runs while the app is starting, inside the GameRun constructor, so the captured list is still
  // alive and the values are in the store before the first scene reads it.
  GameRun run({}, [&languages](engine::PreferenceStore& store) {
    sim::ApplySettings(store, {"quality=0", "language=Russian", "sound=off", "largetext=1", "bogus=3"}, languages);
  });
  ASSERT_TRUE(run.inLocation);
  const nlohmann::json report = sim::SettingsReport(run.World());
  EXPECT_EQ(report["quality"], 0);
  EXPECT_EQ(report["renderQuality"], "low");
  EXPECT_EQ(report["fog"], false);
  EXPECT_EQ(report["language"], "Russian");
  EXPECT_EQ(report["sound"], false);
  EXPECT_EQ(report["masterVolume"], engine::AudioSystem::kSilentDecibels);
  EXPECT_EQ(report["textScale"], game::kLargeTextScale);
  EXPECT_EQ(report["resolution"], 2);
  EXPECT_EQ(run.Count("settingsChanged"), 0) << "what --set wrote was not a change in the window";
}

TEST_F(SettingsOnDisk, TheSettingsSurviveARestart) {
  {
    GameRun first(dir);
    ASSERT_TRUE(first.inLocation);
    first.Open();
    // Each control is pressed once from its default, so the toggles end up on the other side:
    // sound and haptics off, larger text on.
    for (const char* control : {"Quality0", "Language2", "SoundToggle", "HapticsToggle", "LargeTextToggle",
                                "Resolution1", "Numbers1"})
      first.Press(control);
    // Quit and the end of the block close the first run before the second opens the same folder.
    first.app->Quit();
  }
  GameRun second(dir);
  ASSERT_TRUE(second.inLocation);
  EXPECT_EQ(second.Render().quality, engine::RenderQuality::Low);
  EXPECT_FALSE(second.Render().fogEnabled);
  EXPECT_FLOAT_EQ(second.Render().resolutionScale, 0.7f);
  EXPECT_EQ(game::LocalizationManager::Of(second.World()).Language(), "German");
  EXPECT_EQ(engine::AudioSystem::Of(second.World()).Volume(engine::MixerGroup::Master),
            engine::AudioSystem::kSilentDecibels);
  EXPECT_FALSE(engine::Haptics::Of(second.World()).Enabled());
  EXPECT_EQ(second.Ui().TextScale(), game::kLargeTextScale);
  second.Open();
  for (const char* selected : {"Quality0", "Language2", "Resolution1", "Numbers1"})
    EXPECT_TRUE(second.Selected(selected)) << selected;
  // "Aus" is the German word for off, so this one label shows that both the language and the sound
  // setting came back.
  EXPECT_EQ(second.Ui().TextOf("SoundToggle/Label"), "Aus");
}

TEST_F(SettingsOnDisk, TheLastVersionIsReadBeforeThisRunWritesItsOwn) {
  {
    // Puts an older version into the store before the first scene, as if an earlier build had last
    // used this folder.
    GameRun updated(dir, [](engine::PreferenceStore& store) {
      store.SetString(game::PropertiesKeys::VersionID, "0.0.1");  // the run before the update
    });
    ASSERT_TRUE(updated.inLocation);
    // The manager holds on to the version it found, although the store already has the current
    // one. Writing before reading would make the two equal and hide the update.
    EXPECT_EQ(updated.settings->GetLastVersionID(), "0.0.1");
    EXPECT_EQ(updated.app->Prefs().GetString(game::PropertiesKeys::VersionID), engine::Device::AppVersion());
    updated.app->Quit();
  }
  GameRun next(dir);
  ASSERT_TRUE(next.inLocation);
  // The second run finds what the first one wrote, so the last version is now the current one.
  EXPECT_EQ(next.settings->GetLastVersionID(), engine::Device::AppVersion());
}

TEST_F(SettingsLocationTest, AFirstRunWithoutAVersionReadsZero) {
  GameRun run;
  ASSERT_TRUE(run.inLocation);
  // With no version saved the answer is the text "0" and not an empty string, and the current
  // version is written all the same.
  EXPECT_EQ(run.settings->GetLastVersionID(), "0");
  EXPECT_EQ(run.app->Prefs().GetString(game::PropertiesKeys::VersionID), engine::Device::AppVersion());
}

}  // namespace
