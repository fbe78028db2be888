// The save line: what travels, that it comes back exactly, that a damaged, cut-off or newer
// line is refused with nothing changed, and that a game exported from one save folder and
// imported into a fresh one plays on with the same coins, levels and location.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "engine/platform/scripted_device.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"
#include "engine/render/offscreen_render.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_app.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/core/save_format.h"
#include "game/core/utility_helper.h"
#include "game/features/saves/save_backups.h"
#include "game/features/saves/save_transfer.h"
#include "game/features/saves/saves_controller.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "tests/game/saves/paste_later_app.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Runs frames until the named scene is active, at most 600 of them. If it is active already, just
// the one closing frame runs, so a caller waiting for a reload of the same location must first
// wait for some other sign of it. The return type has to be void, because ASSERT_EQ leaves by a
// plain return.
void RunToLocation(game::GameApp& app, std::string_view name = "location1") {
  for (int frame = 0; frame < 600 && app.Scenes().ActiveSceneName() != name; ++frame) app.Frame(kFrame);
  ASSERT_EQ(app.Scenes().ActiveSceneName(), name);
  app.Frame(kFrame);
}

// Values that a careless text format would spoil: 1e+300 is too large for a float, 0.1f has to
// come back bit for bit, negative zero and NaN need more than ==, and the quoted text holds
// quotes, dots, non-ASCII letters and the line's own marker and ending.
engine::PreferenceTable SampleGame() {
  engine::PreferenceTable table;
  table.Set("player_coins", std::string_view("1e+300"));
  table.Set("player_diamonds", int32_t{25});
  table.Set("tickets_count1", int32_t{-3});
  table.Set("ratio", 0.1f);
  table.Set("negativeZero", -0.0f);
  table.Set("notANumber", std::numeric_limits<float>::quiet_NaN());
  table.Set("quoted", std::string_view("say \"hi\". ISLANDSAVE.END ü 日本"));
  // The length is given because the text holds a zero byte, where a plain literal would end: the
  // four bytes are ff, fe, 00 and 'x'. In the next key, c3 opens a two-byte UTF-8 sequence that
  // 'k' does not complete, so keys have to survive as raw bytes too.
  table.Set("bytes", std::string_view("\xff\xfe\0x", 4));
  table.Set(std::string_view("\xc3key", 4), int32_t{7});
  table.Set("empty", std::string_view(""));
  return table;
}

TEST(SaveText, EveryValueComesBackExactlyAndDeviceKeysStayHome) {
  engine::PreferenceTable table = SampleGame();
  // These four keys belong to the device and not to the game. The table now has 14 keys and 10
  // must arrive; `expected` below comes from a new SampleGame() without them.
  table.Set("uq.settings.volume", 0.5f);
  table.Set("accept_termsofservice", int32_t{1});
  table.Set("GPDR_consent", int32_t{1});
  table.Set("saves.replaced", std::string_view("an older line"));

  const std::string line = game::ExportSave(table);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_TRUE(line.starts_with("ISLANDSAVE.1.")) << line.substr(0, 20);
  EXPECT_TRUE(line.ends_with(".END"));

  // Blanks and line breaks picked up while copying must not make a good line fail.
  const game::SaveText read = game::ReadSaveText("\n  " + line + "\r\n");  // as pasted
  ASSERT_TRUE(read.ok) << read.reason;
  const engine::PreferenceTable expected = SampleGame();
  EXPECT_EQ(read.table.Size(), expected.Size());
  for (const auto& [key, value] : expected.Values()) {
    const engine::PreferenceValue* back = read.table.Find(key);
    ASSERT_NE(back, nullptr) << key;
    // The type is compared before the value, since an integer 7 and a float 7 are different
    // entries. It has to be fatal: std::get<float> below throws when the other side holds another
    // type.
    ASSERT_EQ(back->index(), value.index()) << key;
    if (const float* real = std::get_if<float>(&value)) {
      const float other = std::get<float>(*back);
      // NaN is not equal even to itself, so it needs isnan. Negative zero equals plain zero, so
      // the sign bit is compared as well as the value.
      if (std::isnan(*real)) {
        EXPECT_TRUE(std::isnan(other)) << key;
      } else {
        EXPECT_EQ(std::signbit(*real), std::signbit(other)) << key;
        EXPECT_EQ(*real, other) << key;
      }
    } else {
      EXPECT_EQ(*back, value) << key;
    }
  }
  for (const char* device : {"uq.settings.volume", "accept_termsofservice", "GPDR_consent", "saves.replaced"})
    EXPECT_EQ(read.table.Find(device), nullptr) << device;
}

TEST(SaveText, RefusesWhatIsNotWholeAndSaysWhy) {
  const std::string line = game::ExportSave(SampleGame());
  // The prefix has 13 characters, so line[13] is the first one of the payload.
  const size_t payload = std::string("ISLANDSAVE.1.").size();
  // Makes sure that the character really changes: anything else becomes A, and an A becomes B.
  const auto changed = [&line](size_t at) {
    std::string copy = line;
    copy[at] = copy[at] == 'A' ? 'B' : 'A';
    return copy;
  };
  // A later build's line: a format number this build doesn't know, otherwise well made.
  std::string newer = line;
  // The new prefix is as long as the old one, so the number is the one thing that changes; payload
  // and checksum stay as exported.
  newer.replace(0, payload, "ISLANDSAVE.2.");
  // A line is the marker, format number, payload, checksum and END, joined by dots. ".END" takes
  // four characters, so size - 6 is the last checksum digit but one. Cutting 30 takes the ending,
  // the checksum and the payload's tail, while payload - 2 leaves "ISLANDSAVE.". The swapped
  // characters must differ for their case to mean anything; keep that in mind when SampleGame
  // changes.
  struct Case {
    const char* what;
    std::string text;
    game::SaveTextProblem problem;
  } cases[] = {
      {"one payload character changed", changed(payload + 40), game::SaveTextProblem::Damaged},
      {"the first payload character changed", changed(payload), game::SaveTextProblem::Damaged},
      {"one checksum digit changed", changed(line.size() - 6), game::SaveTextProblem::Damaged},
      {"two payload characters swapped",
       [&] { std::string s = line; std::swap(s[payload + 10], s[payload + 11]); return s; }(),
       game::SaveTextProblem::Damaged},
      {"cut off at the end", line.substr(0, line.size() - 30), game::SaveTextProblem::Truncated},
      {"cut off after the marker", line.substr(0, payload - 2), game::SaveTextProblem::Truncated},
      {"the end marker only lost", line.substr(0, line.size() - 1), game::SaveTextProblem::Truncated},
      {"a newer format", newer, game::SaveTextProblem::Newer},
      {"nothing", "", game::SaveTextProblem::NotASave},
      {"some other text", "hello, island", game::SaveTextProblem::NotASave},
      {"a well-made line around junk", "ISLANDSAVE.1.!!!!.00000000.END", game::SaveTextProblem::Damaged},
  };
  for (const Case& c : cases) {
    const game::SaveText read = game::ReadSaveText(c.text);
    EXPECT_FALSE(read.ok) << c.what;
    EXPECT_EQ(read.problem, c.problem) << c.what << ": " << read.reason;
    EXPECT_FALSE(read.reason.empty()) << c.what;
    // A refused line must hand over no values, not even those that could be read before the
    // damage.
    EXPECT_EQ(read.table.Size(), 0u) << c.what;
  }
}

TEST(SaveText, ApplyReplacesTheGameAndLeavesTheDevice) {
  // One key for each outcome: player_coins is in both and is overwritten, old_only is missing from
  // the save and is deleted instead of merged, and the volume stays because it is the device's.
  auto store = engine::MakeMemoryPreferenceStore();
  store->SetString("player_coins", "5");
  store->SetInt("old_only", 1);
  store->SetFloat("uq.settings.volume", 0.25f);
  engine::PreferenceTable save;
  save.Set("player_coins", std::string_view("900"));
  save.Set("new_key", int32_t{3});
  game::ApplySave(*store, save);
  EXPECT_EQ(store->GetString("player_coins"), "900");
  EXPECT_EQ(store->GetInt("new_key"), 3);
  EXPECT_FALSE(store->HasKey("old_only"));
  EXPECT_EQ(store->GetFloat("uq.settings.volume"), 0.25f);
}

// Plays a little in one save folder, exports, imports into a fresh folder: the same game.
TEST(SaveText, ExportedGamePlaysOnInAFreshFolder) {
  engine::Log::SetStandardErrorEnabled(false);
  test::TempFolder first("island-export"), second("island-import");
  ASSERT_FALSE(first.Path().empty());
  ASSERT_FALSE(second.Path().empty());
  std::string line;
  double coins = 0;
  std::vector<std::pair<std::string, int32_t>> levels;
  {
    // The block ends the first game before the second one is made. Instance() takes no world, so
    // it could not tell two running games apart. What the checks need later is copied out into
    // line, coins and levels.
    game::GameApp app({.saveDir = first.Path(), .offline = true});
    ASSERT_TRUE(app.Start());
    RunToLocation(app);
    game::GameController* controller = game::GameController::Instance();
    ASSERT_NE(controller, nullptr);
    controller->UpdateCoins(5e6, false);
    for (int i = 0; i < 4; ++i) controller->UpdateItem(0);
    for (int i = 0; i < 10; ++i) app.Frame(kFrame);
    // Gives the first device a setting that could leak, so that the last check of the test has
    // something to catch.
    app.Prefs().SetFloat("uq.settings.volume", 0.125f);
    app.Quit();
    // Coins, levels and the exported line are all read after Quit with no frame between them, so
    // they describe the same moment.
    coins = game::PlayerData::Instance()->GetCurrentCoins();
    levels = game::UtilityHelper::LevelsByKey(app.World());
    line = game::ExportSave(app.Prefs().Snapshot());
  }
  const game::SaveText read = game::ReadSaveText(line);
  ASSERT_TRUE(read.ok) << read.reason;
  game::GameAppOptions options{.saveDir = second.Path(), .offline = true};
  // The save goes into the new store before the first scene loads, so the game starts from the
  // imported values and not from a new player's. The lambda holds `read` by reference, so `read`
  // must live until Start has run.
  options.beforeFirstScene = [&read](engine::PreferenceStore& store) { game::ApplySave(store, read.table); };
  game::GameApp app(options);
  ASSERT_TRUE(app.Start());
  RunToLocation(app);
  EXPECT_DOUBLE_EQ(game::PlayerData::Instance()->GetCurrentCoins(), coins);
  EXPECT_EQ(game::UtilityHelper::LevelsByKey(app.World()), levels);
  EXPECT_EQ(game::GameController::Instance()->currentLevelIndex, 1);
  EXPECT_FALSE(app.Prefs().HasKey("uq.settings.volume")) << "the first device's settings stay there";
}

// The window's road: a damaged paste changes nothing; a good one is shown first, and only
// the popup's button replaces the game, keeping a copy of what it replaced.
class SavesWindow : public ::testing::Test {
 protected:
  // Brings the tests to the same point: first location running, saves window open, five frames
  // passed. A fatal failure here skips the test body, also one inside RunToLocation, which by
  // itself leaves just that helper.
  void SetUp() override {
    engine::Log::SetStandardErrorEnabled(false);
    ASSERT_FALSE(folder_.Path().empty());
    app_ = std::make_unique<game::GameApp>(game::GameAppOptions{.saveDir = folder_.Path(), .offline = true});
    ASSERT_TRUE(app_->Start());
    RunToLocation(*app_);
    controller_ = app_->World().FindFirst<game::SavesController>();
    ASSERT_NE(controller_, nullptr);
    panels_ = game::UIPanelsController::Instance();
    ASSERT_NE(panels_, nullptr);
    panels_->ChangeWindow(game::SavesController::kWindow);
    for (int i = 0; i < 5; ++i) app_->Frame(kFrame);
  }
  engine::Device& DeviceOf() { return app_->GetDevice(); }

  // folder_ is declared before app_ and so outlives it. The two plain pointers are borrowed from
  // the running game and are not deleted here.
  test::TempFolder folder_{"island-saves-window"};
  std::unique_ptr<game::GameApp> app_;
  game::SavesController* controller_ = nullptr;
  game::UIPanelsController* panels_ = nullptr;
};

TEST_F(SavesWindow, ADamagedPasteChangesNothing) {
  engine::PreferenceTable other;
  other.Set("player_coins", std::string_view("123456"));
  std::string line = game::ExportSave(other);
  // After the 13 characters of the prefix, index 20 is the eighth character of the payload.
  // Choosing between x and y makes sure that it changes.
  line[20] = line[20] == 'x' ? 'y' : 'x';
  DeviceOf().SetClipboardText(line);
  // The whole table is kept, not just the coins, so a stray write to any key would show. The 30
  // frames below give a delayed effect time to appear.
  const engine::PreferenceTable before = app_->Prefs().Snapshot();
  controller_->ImportFromClipboard();
  controller_->ConfirmReplace();  // nothing is pending: no effect
  for (int i = 0; i < 30; ++i) app_->Frame(kFrame);
  EXPECT_FALSE(panels_->IsPopupShown(game::SavesController::kConfirmPopup));
  EXPECT_EQ(app_->Prefs().Snapshot().Values(), before.Values());
  EXPECT_EQ(game::EventCounters::Of(app_->World()).Get("imports"), 0);
}

TEST_F(SavesWindow, AGoodPasteIsShownThenReplacesAndKeepsACopy) {
  controller_->ExportToClipboard();
  const std::string mine = DeviceOf().ClipboardText();
  ASSERT_TRUE(game::ReadSaveText(mine).ok);
  const double myCoins = game::PlayerData::Instance()->GetCurrentCoins();

  // Starting from the game's own line keeps the other keys as they are. Coins, diamonds and the
  // format key are what tells the imported game from the one before.
  engine::PreferenceTable other = game::ReadSaveText(mine).table;
  other.Set("player_coins", std::string_view("4242424"));
  other.Set("player_diamonds", int32_t{77});
  other.Erase(game::SaveFormat::Key);  // from a build before the file named its format
  DeviceOf().SetClipboardText(game::ExportSave(other));
  controller_->ImportFromClipboard();
  app_->Frame(kFrame);
  ASSERT_TRUE(panels_->IsPopupShown(game::SavesController::kConfirmPopup));
  EXPECT_DOUBLE_EQ(game::PlayerData::Instance()->GetCurrentCoins(), myCoins) << "nothing changes before the button";

  controller_->ConfirmReplace();
  // The replacement may finish some frames after the press, so the counter is awaited first.
  // Waiting for the scene alone would prove nothing: location1 is active already, and
  // RunToLocation would return after a single frame.
  for (int i = 0; i < 60 && game::EventCounters::Of(app_->World()).Get("imports") == 0; ++i) app_->Frame(kFrame);
  RunToLocation(*app_);
  EXPECT_DOUBLE_EQ(game::PlayerData::Instance()->GetCurrentCoins(), 4242424.0);
  EXPECT_EQ(game::PlayerData::Instance()->playerDiamonds(), 77);
  EXPECT_EQ(game::EventCounters::Of(app_->World()).Get("imports"), 1);
  EXPECT_EQ(app_->Prefs().GetInt(game::SaveFormat::Key), game::SaveFormat::Current) << "brought up to date";
  // What was replaced: its line in the store, and a copy in backups/.
  const game::SaveText replaced = game::ReadSaveText(app_->Prefs().GetString(game::SavesController::ReplacedKey));
  ASSERT_TRUE(replaced.ok);
  EXPECT_DOUBLE_EQ(game::UtilityHelper::StringToDouble(replaced.table.GetString("player_coins", "")), myCoins);
  ASSERT_NE(game::SaveBackups::Find(app_->World()), nullptr);
  EXPECT_EQ(game::SaveBackups::Find(app_->World())->List().size(), 1u);
}

TEST_F(SavesWindow, ACopyIsRestoredOnlyAfterTheConfirmation) {
  game::PlayerData* wallet = game::PlayerData::Instance();
  wallet->UpdateCoins(5000);
  app_->Frame(kFrame);  // committed: the copy takes what frames committed
  const double copied = wallet->GetCurrentCoins();
  ASSERT_TRUE(controller_->BackupNow("the test"));
  // Both changes come after the copy. The restore must take back the 70000 coins but keep the
  // volume, which belongs to the device.
  wallet->UpdateCoins(70000);
  app_->Prefs().SetFloat("uq.settings.volume", 0.75f);
  for (int i = 0; i < 3; ++i) app_->Frame(kFrame);

  // The rows are filled from the list before one is chosen by its position. Position 0 is the
  // newest copy, here the one just made.
  controller_->RefreshBackups();
  controller_->ChooseBackup(0);
  app_->Frame(kFrame);
  ASSERT_TRUE(panels_->IsPopupShown(game::SavesController::kConfirmPopup));
  EXPECT_DOUBLE_EQ(wallet->GetCurrentCoins(), copied + 70000) << "nothing changes before the button";
  controller_->ConfirmReplace();
  for (int i = 0; i < 60 && game::EventCounters::Of(app_->World()).Get("restores") == 0; ++i) app_->Frame(kFrame);
  RunToLocation(*app_);
  EXPECT_EQ(game::EventCounters::Of(app_->World()).Get("restores"), 1);
  // PlayerData is asked for again instead of using `wallet`, so the check does not depend on an
  // object taken before the restore.
  EXPECT_DOUBLE_EQ(game::PlayerData::Instance()->GetCurrentCoins(), copied);
  EXPECT_EQ(app_->Prefs().GetFloat("uq.settings.volume"), 0.75f) << "the device's settings stay as they are";
  // One copy is from BackupNow, the other is of the game with the extra 70000 coins.
  EXPECT_EQ(game::SaveBackups::Find(app_->World())->List().size(), 2u) << "the game it replaced was copied too";
}

// The window and its confirmation as the player sees them, in English and in German (the
// longest words); ISLAND_SHOTS_DIR keeps copies of the pictures.
TEST_F(SavesWindow, TheWindowAndItsConfirmationAsShown) {
  std::string error;
  game::SaveBackups* backups = game::SaveBackups::Find(app_->World());
  ASSERT_NE(backups, nullptr);
  ASSERT_TRUE(controller_->BackupNow("the test"));
  controller_->RefreshBackups();
  // With exactly one copy, the first row shows, the second is hidden, and so is the note for an
  // empty list.
  ASSERT_NE(controller_->_backupRows[0].Get(), nullptr);
  EXPECT_TRUE(controller_->_backupRows[0].Get()->ActiveSelf());
  EXPECT_FALSE(controller_->_backupRows[1].Get()->ActiveSelf());
  EXPECT_FALSE(controller_->_noBackups.Get()->Object().ActiveSelf());
  EXPECT_EQ(controller_->_backupDates[0].Get()->Text(), backups->List().front().when);

  // Null when the variable is not set. An empty value counts as not set too, which is why the
  // first character is tested before copying.
  const char* shots = std::getenv("ISLAND_SHOTS_DIR");
  // Runs half a second of frames, updates the UI and renders 720 x 1280 into the test's own
  // folder. The size check catches a picture that was hardly written, not one that looks wrong. A
  // failing ASSERT inside leaves the lambda, not the test.
  const auto shoot = [&](const std::string& name) {
    for (int i = 0; i < 30; ++i) app_->Frame(kFrame);
    engine::UiSystem::Get(app_->World()).Update();
    const std::filesystem::path shot = folder_.Path() / name;
    ASSERT_TRUE(engine::SaveOffscreenScreenshot(app_->World(), {720, 1280}, shot.string()));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    if (shots && *shots)
      std::filesystem::copy_file(shot, std::filesystem::path(shots) / name, std::filesystem::copy_options::overwrite_existing);
  };
  for (const char* language : {"English", "German"}) {
    ASSERT_TRUE(game::LocalizationManager::Of(app_->World()).SetLanguage(language));
    controller_->ExportToClipboard();
    shoot(std::string("saves-") + language + ".png");
    // The line just exported is read back and given other coins, which makes a well-formed save to
    // confirm in this language.
    engine::PreferenceTable other = game::ReadSaveText(DeviceOf().ClipboardText()).table;
    other.Set("player_coins", std::string_view("4242424"));
    DeviceOf().SetClipboardText(game::ExportSave(other));
    controller_->ImportFromClipboard();
    ASSERT_TRUE(panels_->IsPopupShown(game::SavesController::kConfirmPopup));
    shoot(std::string("saves-confirm-") + language + ".png");
    // Without this, the popup left from the English round would let the German check pass even if
    // the import showed nothing.
    panels_->ClosePopup(game::SavesController::kConfirmPopup);
  }
}

// A browser answers a paste frames after the press, or refuses it. A refusal is a message in
// the window and nothing else; a late text is shown for confirmation like an instant one, and
// so is a paste into the page the player made while the window is open.
TEST(SavesWindowPasteLater, TheAnswerComesOnALaterFrame) {
  // A row with press false is a text that arrives without the game having asked for one. A null
  // message means that the window's message is not checked.
  struct Case {
    const char* name;
    bool press;                               // the player pressed "Paste a game"
    engine::Device::ClipboardState answer;
    bool popup;                               // the confirmation shows
    const char* message;                      // the window's message after the answer
  };
  const Case cases[] = {
      {"refused", true, engine::Device::ClipboardState::Refused, false, "Saves.PasteRefused"},
      {"text later", true, engine::Device::ClipboardState::Text, true, nullptr},
      {"pasted into the page", false, engine::Device::ClipboardState::Text, true, nullptr},
  };
  engine::Log::SetStandardErrorEnabled(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder("island-saves-paste");
    ASSERT_FALSE(folder.Path().empty());
    // Null until the options made by PasteLaterOptions have supplied the device, hence the check
    // further down before its first use.
    engine::ScriptedDevice* device = nullptr;
    game::GameApp app(test::PasteLaterOptions(folder.Path(), device));
    ASSERT_TRUE(app.Start());
    RunToLocation(app);
    auto* controller = app.World().FindFirst<game::SavesController>();
    game::UIPanelsController* panels = game::UIPanelsController::Instance();
    ASSERT_TRUE(controller && panels && device);
    panels->ChangeWindow(game::SavesController::kWindow);
    for (int i = 0; i < 5; ++i) app.Frame(kFrame);
    const game::LocalizationManager& texts = game::LocalizationManager::Of(app.World());

    if (c.press) {
      controller->ImportFromClipboard();
      // One press sends one request, and the window goes on showing that it waits as long as there
      // is no answer.
      EXPECT_EQ(device->pasteRequests, 1);
      for (int i = 0; i < 5; ++i) app.Frame(kFrame);
      EXPECT_EQ(controller->_message.Get()->Text(), texts.Localize("Saves.Pasting"));
    }
    EXPECT_FALSE(panels->IsPopupShown(game::SavesController::kConfirmPopup)) << "nothing before the answer";
    // Taken while the answer is still open. `other` is the same game with different coins, so a
    // replacement without confirmation would show up as a difference between the tables.
    const engine::PreferenceTable before = app.Prefs().Snapshot();
    engine::PreferenceTable other = before;
    other.Set("player_coins", std::string_view("4242424"));
    // With Text, the second value is the save line. With Refused, it is the name of the error that
    // browsers report when reading the clipboard is not allowed.
    device->pasteAnswer = {c.answer, c.answer == engine::Device::ClipboardState::Text ? game::ExportSave(other)
                                                                                      : "NotAllowedError"};
    for (int i = 0; i < 3; ++i) app.Frame(kFrame);
    // Both texts must bring up the popup, whether asked for or not, and the refusal must not.
    EXPECT_EQ(panels->IsPopupShown(game::SavesController::kConfirmPopup), c.popup);
    if (c.message) EXPECT_EQ(controller->_message.Get()->Text(), texts.Localize(c.message));
    EXPECT_EQ(app.Prefs().Snapshot().Values(), before.Values()) << "only the confirmation replaces";
    EXPECT_EQ(game::EventCounters::Of(app.World()).Get("imports"), 0);
  }
}

}  // namespace
