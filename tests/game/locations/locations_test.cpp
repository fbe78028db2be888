// The locations room: the window's rows (current, open, locked and what is missing), the
// progress label, the loading bar, travel between two small fixture locations (tickets on the
// first entry only, back for free, a restart continues there) and the start chain.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/app/game_app.h"
#include "game/core/auntification_controller.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/features/locations/loading_controller.h"
#include "game/features/locations/location_item.h"
#include "game/features/locations/locations_controller.h"
#include "game/services/localization/localization_manager.h"

namespace {

// Drives whole games frame by frame, without a real clock, and checks what the locations window,
// the loading screen and the saved values then show. Most of the tests use FixtureGame, which
// pairs small fixture scenes with a save folder of the test's choice; the start-up screen and the
// last test use the game's default content. Travel and start-up span many frames, so a test has to
// run frames until the scene is active and the loading screen is gone before it reads rows or
// tickets. Controllers are reached through their current instances.
constexpr double kFrame = 1.0 / 60.0;

// mkdtemp replaces the six X's in place, hence the writable string, and creates a new folder on
// each call. Tests therefore don't see each other's saves unless they pass the same path on
// purpose.
std::filesystem::path MakeSaveDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "island-locations-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// A game on the fixture content: a start-up scene and two small locations, isle1 and isle2,
// with a third location in the list that can't be opened yet.
class FixtureGame {
 public:
  // A constructor can't use ASSERT, which returns from the function, so the result of Start is
  // kept and each test asserts Started() first.
  explicit FixtureGame(std::filesystem::path saveDir) : app_(Options(saveDir)) {
    engine::Log::SetStandardErrorEnabled(false);
    started_ = app_.Start();
  }
  bool Started() const { return started_; }
  game::GameApp& App() { return app_; }
  const std::string& Scene() { return app_.Scenes().ActiveSceneName(); }

  // Frames until `done` holds (true) or `seconds` have gone by (false).
  bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. The default of 10 s allows about 600 frames.
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      app_.Frame(kFrame);
    }
    return done();
  }
  bool ReachScene(const std::string& name) {
    // Arrived, and the loading screen has lifted.
    return RunUntil([&] {
      // Looked up again on every check, and a missing loading screen counts as lifted.
      const game::LoadingController* loading = game::LoadingController::Instance();
      return Scene() == name && (!loading || !loading->IsShown());
    });
  }
  game::GameController& Game() { return *game::GameController::Instance(); }
  game::LocationsController& Locations() { return *game::LocationsController::Instance(); }
  // Locations are numbered from 1 and the list from 0, so Row(2) is _locationItems[1]. An index
  // outside the list throws from at().
  game::LocationItem& Row(int index) {
    return *Locations()._locationItems.at(static_cast<size_t>(index - 1)).Get();
  }
  // Ticket accounts also count from 0: location 1 is GetTickets(0). The account is named
  // explicitly, so it can be read while the player is in another location.
  int32_t TicketsOfLocation(int index) { return game::PlayerData::Instance()->GetTickets(index - 1); }

 private:
  static game::GameAppOptions Options(std::filesystem::path saveDir) {
    game::GameAppOptions options;
    options.saveDir = std::move(saveDir);
    options.contentDir = ISLAND_FIXTURES_DIR "/locations";
    return options;
  }
  game::GameApp app_;
  bool started_ = false;
};

// Null counts as hidden. ActiveInHierarchy also needs the parents to be active, so an active
// button under a closed parent isn't shown.
bool Shown(engine::SceneObject* object) { return object && object->ActiveInHierarchy(); }

glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// The tolerance of 0.0001 absorbs float rounding but is far below one 8-bit colour step, 1/255 or
// about 0.0039, so neighbouring shades still differ.
void ExpectColor(const glm::vec4& actual, const glm::vec4& expected) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << "channel " << i;
}

// ---- the window's rows -----------------------------------------------------------------------

class LocationsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.ReachScene("isle1"));
    // The edge case of the rules: both later locations cost 10 tickets and need 60 %.
    for (int index : {2, 3}) {
      // A reference, so the row itself takes these values. With equal needs in rows 2 and 3, a
      // difference between them can't come from their prices or progress limits.
      game::SceneInfo& info = game.Row(index).sceneInfo;
      info.ticketsCost = 10;
      info.neededProgress = 0.6f;
      info.isAvailable = true;
    }
  }
  void Show(int32_t tickets, float progress) {
    // UpdateTickets takes a change, not a total, so the difference is passed: going from 12
    // tickets to 9 adds -3. CheckAllLocations must come last, as it works out the rows from both
    // values.
    game.Game().UpdateTickets(tickets - game.Game().Wallet()->GetCurrentTickets());
    game.Game().progressInfo = progress;
    game.Locations().CheckAllLocations();
  }
  enum class State { Current, Open, Locked };
  // Exactly one of the three state buttons may show: slot 0 for current, 1 for open, 2 for locked.
  // Description 0 belongs to a current or open row and description 1, the requirement, to a locked
  // one.
  void ExpectState(int index, State state) {
    SCOPED_TRACE("location " + std::to_string(index));
    game::LocationItem& row = game.Row(index);
    EXPECT_EQ(Shown(row.stateButtons[0].Get()), state == State::Current);
    EXPECT_EQ(Shown(row.stateButtons[1].Get()), state == State::Open);
    EXPECT_EQ(Shown(row.stateButtons[2].Get()), state == State::Locked);
    EXPECT_EQ(Shown(row.descriptions[0].Get()), state != State::Locked);
    EXPECT_EQ(Shown(row.descriptions[1].Get()), state == State::Locked);
    const glm::vec4 background = row._bacgroundImage->GetComponent<engine::Image>()->Color();
    ExpectColor(background, state == State::Locked ? Rgb(229, 228, 229) : Rgb(254, 254, 254));
    // Description 0 is hidden in a locked row, so its colour matters in the other two states
    // alone.
    if (state != State::Locked)
      ExpectColor(row.DescriptionLabel(0)->Color(), state == State::Current ? Rgb(246, 204, 73) : Rgb(187, 188, 188));
  }
  std::string Requirement(int index) { return game.Row(index).DescriptionLabel(1)->Text(); }

  FixtureGame game{MakeSaveDir()};
};

TEST_F(LocationsPanel, TheNextLocationOpensWithTicketsAndProgressAndALaterOneShowsBothInRed) {
  // 12 tickets and 0.7 meet the needs of 10 and 0.6, so row 2 opens. Row 3 has the same needs and
  // still shows both in red, because meeting them counts for the next location and not for one
  // further on.
  Show(12, 0.7f);
  ExpectState(1, State::Current);
  ExpectState(2, State::Open);
  ExpectState(3, State::Locked);
  EXPECT_EQ(Requirement(3), "<color=#E32A2F>10 tickets</color><br><color=#E32A2F>60% Stone Age</color>");
  EXPECT_EQ(game.TicketsOfLocation(1), 12) << "opening spends nothing";
}

TEST_F(LocationsPanel, ALockedNextLocationShowsWhatIsMetInGreenAndWhatIsMissingInRed) {
  // Each need is coloured on its own. 9 tickets fall one short while 0.7 passes 0.6, giving red
  // then green; 12 tickets pass while 0.59 falls just short, giving green then red.
  const struct {
    int32_t tickets;
    float progress;
    const char* text;
  } cases[] = {
      {9, 0.7f, "<color=#E32A2F>10 tickets</color><br><color=#84D45B>60% Stone Age</color>"},
      {12, 0.59f, "<color=#84D45B>10 tickets</color><br><color=#E32A2F>60% Stone Age</color>"},
      {0, 0.0f, "<color=#E32A2F>10 tickets</color><br><color=#E32A2F>60% Stone Age</color>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tickets) + " tickets, progress " + std::to_string(c.progress));
    Show(c.tickets, c.progress);
    ExpectState(2, State::Locked);
    EXPECT_EQ(Requirement(2), c.text);
  }
}

TEST_F(LocationsPanel, ALocationEnteredOnceStaysOpenWithoutTicketsAndOneNotYetAvailableKeepsItsText) {
  // This preference marks location 2 as entered. With no tickets and no progress, the mark is all
  // that can open row 2. Both this and the availability below are set before Show, which evaluates
  // the rows.
  game.App().Prefs().SetInt("location2", 1);
  game.Row(3).sceneInfo.isAvailable = false;
  Show(0, 0.0f);
  ExpectState(2, State::Open);
  ExpectState(3, State::Locked);
  EXPECT_EQ(Requirement(3), "Coming soon") << "the authored text stays";
}

TEST_F(LocationsPanel, TheCurrentRowIsFoundOnceAndItsBarShowsTheLocationsPercentage) {
  game::LocationItem* current = game.Locations().GetCurrentLocationItem();
  ASSERT_EQ(current, &game.Row(1));
  EXPECT_EQ(game.Locations().GetCurrentLocationItem(), current);

  // The percentage is cut, not rounded: 37 of 120 is 30.8 and shows 30%, 119.9 of 120 shows 99%,
  // so 100% appears only when full. With a positive maximum the least is 1%, even for 0, and 500
  // of 120 stops at 100%. A maximum of 0 gives 0%.
  const struct {
    float value, maxValue;
    const char* text;
  } cases[] = {
      {0.0f, 120.0f, "1%"},   {0.5f, 120.0f, "1%"},     {37.0f, 120.0f, "30%"}, {119.9f, 120.0f, "99%"},
      {120.0f, 120.0f, "100%"}, {500.0f, 120.0f, "100%"}, {5.0f, 0.0f, "0%"},    {0.0f, 0.0f, "0%"},
  };
  auto* label = current->_levelProgress->GetComponent<engine::Label>();
  auto* bar = current->_levelProgressSlider->GetComponent<engine::Slider>();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.maxValue));
    current->UpdateProgressUI(c.value, c.maxValue);
    EXPECT_EQ(label->Text(), c.text);
    // 5 / 0 would give infinity and 0 / 0 NaN in floats; neither may reach the slider.
    EXPECT_TRUE(std::isfinite(bar->NormalizedValue()));
    if (c.maxValue <= 0.0f) {
      EXPECT_EQ(bar->NormalizedValue(), 0.0f);
    }
  }
}

// ---- the loading bar -------------------------------------------------------------------------

TEST(LoadingBar, ShowsTheLoadsProgressOverItsActivationPoint) {
  // The load's activation point is 0.9, so the bar shows progress / 0.9 held between 0 and 1: 0.45
  // gives 0.5, and 1.0 would give 1.11 but stays at 1. A negative progress and NaN both give an
  // empty bar.
  const struct {
    float progress, bar;
  } cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(game::LoadingController::BarValue(c.progress), c.bar) << c.progress;
}

// ---- travel ----------------------------------------------------------------------------------

TEST(Travel, TheFirstEntrySpendsTicketsOnceAndGoingBackIsFree) {
  FixtureGame game(MakeSaveDir());
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.ReachScene("isle1"));
  // Two more than the entry costs, so the remainder tells one payment (2 left) from none (12
  // left).
  game.Game().UpdateTickets(12);
  game.Locations().CheckAllLocations();

  // The travel button, as the player presses it.
  ASSERT_TRUE(engine::UiSystem::Get(game.App().World()).Click("LocationItem2/stateButtons/1"));
  // The condition below runs before each frame, so it doubles as a probe: while the screen is
  // shown it compares the bar with its last value, and a single drop keeps backwards set to the
  // end.
  float lastBar = 0.0f;
  bool backwards = false;
  ASSERT_TRUE(game.RunUntil([&] {
    const game::LoadingController* loading = game::LoadingController::Instance();
    if (loading->IsShown()) {
      backwards = backwards || loading->Progress() < lastBar;
      lastBar = loading->Progress();
    }
    return game.Scene() == "isle2" && !loading->IsShown();
  }));
  EXPECT_FALSE(backwards) << "the bar ran backwards";
  // Read from location 1's account although the player now stands in location 2: 12 - 10 = 2.
  EXPECT_EQ(game.TicketsOfLocation(1), 2) << "10 of location 1's tickets";
  EXPECT_EQ(game.App().Prefs().GetInt("CurrentLevel"), 2);
  EXPECT_EQ(game.App().Prefs().GetInt("location2"), 1);

  ASSERT_TRUE(game.Locations().Travel(1));
  ASSERT_TRUE(game.ReachScene("isle1"));
  EXPECT_EQ(game.TicketsOfLocation(1), 2) << "going back is free";

  // Entered before: open and free even with fewer tickets than it costs.
  game.Locations().CheckAllLocations();
  // The 2 tickets left are fewer than the 10 of the first entry, so the row is open through the
  // entered mark and not through the wallet.
  EXPECT_TRUE(Shown(game.Row(2).stateButtons[1].Get()));
  ASSERT_TRUE(game.Locations().Travel(2));
  ASSERT_TRUE(game.ReachScene("isle2"));
  EXPECT_EQ(game.TicketsOfLocation(1), 2);
  // The way there, the way back and the second way there: free trips count as well as the paid
  // one.
  EXPECT_EQ(game::EventCounters::Of(game.App().World()).Get("travels"), 3);
}

TEST(Travel, IsRefusedWithoutTheTicketsAndForALocationThatCantBeOpened) {
  FixtureGame game(MakeSaveDir());
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.ReachScene("isle1"));
  // Short of the 10 that location 2 costs, so the refusal is about tickets; location 3 is refused
  // as not available and location 1 as the current one.
  game.Game().UpdateTickets(5);
  EXPECT_FALSE(game.Locations().Travel(2));
  EXPECT_FALSE(game.Locations().Travel(3));
  EXPECT_FALSE(game.Locations().Travel(1)) << "already here";
  // One frame is run before looking, so a load that was requested by mistake and begins with the
  // next frame would be noticed too.
  game.App().Frame(kFrame);
  EXPECT_FALSE(game.App().Scenes().IsLoading());
  EXPECT_EQ(game.Scene(), "isle1");
  EXPECT_EQ(game.TicketsOfLocation(1), 5);
  EXPECT_EQ(game::EventCounters::Of(game.App().World()).Get("travels"), 0);
}

TEST(Travel, ARestartContinuesInTheLocationThePlayerWasIn) {
  const std::filesystem::path saves = MakeSaveDir();
  {
    // The block ends the first game, after Quit, before the second one opens the same save folder.
    FixtureGame game(saves);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.ReachScene("isle1"));
    // Exactly the price: having as many tickets as the entry costs is enough, and it leaves 0.
    game.Game().UpdateTickets(10);
    ASSERT_TRUE(game.Locations().Travel(2));
    ASSERT_TRUE(game.ReachScene("isle2"));
    game.App().Quit();
  }
  FixtureGame again(saves);
  ASSERT_TRUE(again.Started());
  EXPECT_TRUE(again.ReachScene("isle2"));
  EXPECT_EQ(again.TicketsOfLocation(1), 0) << "the entry was paid once, before the restart";
}

// ---- the start chain -------------------------------------------------------------------------

TEST(StartChain, ChoosesTheStoredLocationOrTheFirstEntry) {
  const auto info = [](int32_t index, const char* name) {
    game::SceneInfo made;
    made.sceneBuildIndex = index;
    made.sceneName = name;
    return made;
  };
  const std::vector<game::SceneInfo> infos = {info(1, "stone"), info(2, "rome")};
  // No entry has index 1, so level 1 matches nothing and the choice falls back to the first entry
  // of the list, whatever its index.
  const std::vector<game::SceneInfo> noOne = {info(4, "first"), info(2, "rome")};
  const std::vector<game::SceneInfo> twice = {info(2, "a"), info(2, "b")};
  const struct {
    const char* name;
    const std::vector<game::SceneInfo>* infos;
    int32_t level;
    const char* scene;
  } cases[] = {
      {"first start: the entry with index 1", &infos, 1, "stone"},
      {"first start without an index 1: the first entry", &noOne, 1, "first"},
      {"a stored location", &infos, 2, "rome"},
      {"an unknown location: the first entry", &infos, 9, "stone"},
      {"the last match wins", &twice, 2, "b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(game::AuntificationController::ChooseSceneName(*c.infos, c.level), c.scene) << c.name;
}

TEST(StartChain, WaitsAtLeast4Point2SecondsThenLoadsTheStoredOrTheFirstLocation) {
  const struct {
    const char* name;
    int32_t stored;  // 0: nothing stored
    const char* scene;
  } cases[] = {{"first start", 0, "isle1"}, {"stored location", 2, "isle2"}, {"unknown location", 7, "isle1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureGame game(MakeSaveDir());
    ASSERT_TRUE(game.Started());
    // Set after Start and before the first frame, in time for the start chain's choice. In the
    // first case nothing is written, so the key stays absent as on a new installation.
    if (c.stored) game.App().Prefs().SetInt("CurrentLevel", c.stored);
    // Adds one frame's length for each frame run while the start-up scene is still waiting, so it
    // holds the game time at which the load began, not real time.
    double time = 0.0;
    ASSERT_TRUE(game.RunUntil([&] {
      if (game.App().Scenes().IsLoading() || game.Scene() != "startup") return true;
      time += kFrame;
      return false;
    }));
    // 4.2 s is 252 frames. The small allowance covers the rounding from adding 1/60 that many
    // times; the upper limit leaves about six frames for the load to begin.
    EXPECT_GE(time, 4.2 - 1e-9) << "the load began too early";
    EXPECT_LT(time, 4.2 + 0.1);
    EXPECT_TRUE(game.ReachScene(c.scene));
  }
}

// The real start-up scene, as the player sees it.
class StartupScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_TRUE(app.Start());
  }
  engine::UiSystem& Ui() { return engine::UiSystem::Get(app.World()); }
  game::GameApp app{{}};
};

TEST_F(StartupScreen, TheFirstFrameShowsSkyTitleVersionAndAMovingBar) {
  // A single frame has to be enough: texts, visibility and a bar above zero are all checked right
  // after it.
  app.Frame(kFrame);
  for (const char* path : {"LoadingScreen", "Sky", "_title", "_loadingSlider", "_currentVersionText", "Shine"})
    EXPECT_TRUE(Ui().IsVisible(path)) << path;
  const game::LocalizationManager& texts = game::LocalizationManager::Of(app.World());
  EXPECT_EQ(Ui().TextOf("_title"), texts.Localize("Startup.Title"));
  EXPECT_EQ(Ui().TextOf("_currentVersionText"), texts.Localize("Settings.Version", engine::Device::AppVersion()));
  EXPECT_NE(Ui().TextOf("_currentVersionText").find(engine::Device::AppVersion()), std::string::npos);
  EXPECT_GT(Ui().FindControl<engine::Slider>("_loadingSlider")->NormalizedValue(), 0.0f) << "an empty bar";
  // The sky is not one flat colour: its bands differ.
  const glm::vec4 top = Ui().FindControl<engine::Image>("Sky0")->Color();
  const glm::vec4 low = Ui().FindControl<engine::Image>("Sky13")->Color();
  EXPECT_GT(glm::length(top - low), 0.2f);

  // The highlight moves by its anchors, so its upper anchor is compared across one frame.
  const glm::vec2 before = engine::UiTransform::Of(*Ui().FindUiObject("Shine")).AnchorMax();
  app.Frame(kFrame);
  EXPECT_NE(engine::UiTransform::Of(*Ui().FindUiObject("Shine")).AnchorMax(), before) << "the bar stands still";
}

TEST_F(StartupScreen, ALanguageChangeRewritesTheVersion) {
  app.Frame(kFrame);
  game::LocalizationManager& texts = game::LocalizationManager::Of(app.World());
  const std::string before = Ui().TextOf("_currentVersionText");
  // Picks a language other than the current one, whichever the game started in, so that a real
  // change takes place.
  ASSERT_TRUE(texts.SetLanguage(texts.Language() == "Russian" ? "German" : "Russian"));
  const std::string after = texts.Localize("Settings.Version", engine::Device::AppVersion());
  // If both languages gave the same version text, the comparison below would pass even for a label
  // that was never rewritten.
  ASSERT_NE(after, before);
  // No frame runs after SetLanguage, so the labels must have been rewritten within that call.
  EXPECT_EQ(Ui().TextOf("_currentVersionText"), after);
  EXPECT_EQ(Ui().TextOf("_title"), texts.Localize("Startup.Title"));
}

}  // namespace

namespace {

// The game's own location 1 and its locations window, by the paths scripts and the bot use.
TEST(LocationsWindowOfLocation1, ShowsTheCurrentRowAndTheLockedOnesAndClosesByItsButton) {
  engine::Log::SetStandardErrorEnabled(false);
  game::GameApp app({});
  ASSERT_TRUE(app.Start());
  for (int frame = 0; frame < 10 * 60 && app.Scenes().ActiveSceneName() != "location1"; ++frame) app.Frame(kFrame);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), "location1");
  for (int frame = 0; frame < 60; ++frame) app.Frame(kFrame);
  EXPECT_FALSE(game::LoadingController::Instance()->IsShown()) << "the loading screen must lift";
  // The black cover over everything fades out in 2 s after the start.
  for (int frame = 0; frame < 90; ++frame) app.Frame(kFrame);

  engine::UiSystem& ui = engine::UiSystem::Get(app.World());
  const game::LocalizationManager& texts = game::LocalizationManager::Of(app.World());
  EXPECT_FALSE(ui.IsVisible("LocationsWindow")) << "closed until asked for";
  // The closed window is inactive, so the search has to include inactive objects to find it.
  engine::SceneObject* window = app.World().FindObject("LocationsWindow", /*includeInactive=*/true);
  ASSERT_NE(window, nullptr);
  window->SetActive(true);  // what the panel stack does for window 1
  app.Frame(kFrame);
  EXPECT_TRUE(ui.IsVisible("LocationItem1/stateButtons/0"));
  EXPECT_FALSE(ui.IsVisible("LocationItem1/stateButtons/1"));
  // On the window's very first showing too, each locked row tells what it still needs (the
  // rows' fixed texts, put in as they first show, must not cover it with "coming soon").
  const struct {
    const char* row;
    const char* age;
  } locked[] = {{"LocationItem2", "HistoricalPeriod.StoneAge"}, {"LocationItem3", "HistoricalPeriod.RomeAge"}};
  for (const auto& c : locked) {
    SCOPED_TRACE(c.row);
    const std::string row = c.row;
    EXPECT_TRUE(ui.IsVisible(row + "/stateButtons/2")) << "no tickets, no progress: locked";
    EXPECT_FALSE(ui.IsVisible(row + "/stateButtons/1"));
    EXPECT_TRUE(ui.IsVisible(row + "/descriptions/1"));
    const std::string requirement = ui.TextOf(row + "/descriptions/1");
    EXPECT_NE(requirement, texts.Localize("Locations.ComingSoon"));
    // Looks for parts of the text in the current language, so neither the number of tickets nor
    // the colour tags are fixed by this test.
    EXPECT_NE(requirement.find(texts.Localize("Main.Tickets")), std::string::npos) << requirement;
    EXPECT_NE(requirement.find("60% " + texts.Localize(c.age)), std::string::npos) << requirement;
  }
  EXPECT_EQ(ui.TextOf("LocationItem1/descriptions/0"), texts.Localize("Locations.Name1"));
  EXPECT_EQ(ui.TextOf("LocationsWindow/Card/Title"), texts.Localize("Locations.Title"));
  ASSERT_TRUE(ui.Click("LocationsWindow/CloseButton"));
  // Reads the window's own flag, with no frame in between: the click itself must close it, and a
  // hidden parent wouldn't pass for closing.
  EXPECT_FALSE(window->ActiveSelf());
}

}  // namespace
